#include "DialogDriverWin32.h"

#include <windows.h>

#include <chrono>

#include "platform/win32/Utf16Text.h"

namespace {

constexpr UINT kCdmHideControl = 0x469;
const int kControls[] = {0x470, 0x441, 0x47C, 0x480, 0x442};

HHOOK GHook = nullptr;
std::vector<TSentMessage> GRecorded;

LRESULT CALLBACK RecordSent(int ACode, WPARAM AWParam, LPARAM ALParam) {
  if (ACode == HC_ACTION) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(ALParam);
    if (sent->message == kCdmHideControl)
      GRecorded.push_back({sent->hwnd, sent->message, sent->wParam, sent->lParam});
  }
  return CallNextHookEx(GHook, ACode, AWParam, ALParam);
}

struct TFindDialog {
  DWORD Process;
  HWND Found;
};

// Any dialog-class window of this process, for closing a dialog that never showed the expected title.
BOOL CALLBACK FindOwnDialog(HWND AWindow, LPARAM AParam) {
  auto* find = reinterpret_cast<TFindDialog*>(AParam);
  DWORD process = 0;
  GetWindowThreadProcessId(AWindow, &process);
  wchar_t className[16] = {};
  GetClassNameW(AWindow, className, 16);
  if (process == find->Process && wcscmp(className, L"#32770") == 0) {
    find->Found = AWindow;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

void StartRecordingHideControls() {
  GRecorded.clear();
  GHook = SetWindowsHookExW(WH_CALLWNDPROC, RecordSent, nullptr, GetCurrentThreadId());
}

std::vector<TSentMessage> StopRecordingHideControls() {
  if (GHook) UnhookWindowsHookEx(GHook);
  GHook = nullptr;
  return GRecorded;
}

TDialogAnswerer::TDialogAnswerer(const std::string& ATitle, bool AConfirm, const std::string& AName) {
  FThread = std::thread([this, title = WideFromUtf8(ATitle), AConfirm, name = WideFromUtf8(AName)] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    HWND dialog = nullptr;
    while (std::chrono::steady_clock::now() < deadline) {
      dialog = FindWindowW(L"#32770", title.c_str());
      if (dialog && IsWindowVisible(dialog)) break;
      dialog = nullptr;
      Sleep(20);
    }
    if (!dialog) {
      TFindDialog find{GetCurrentProcessId(), nullptr};
      EnumWindows(FindOwnDialog, reinterpret_cast<LPARAM>(&find));
      if (find.Found) PostMessageW(find.Found, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    FSeen.Found = true;
    FSeen.Window = dialog;
    for (int id : kControls) {
      HWND control = GetDlgItem(dialog, id);
      FSeen.Exists.push_back(control != nullptr);
      FSeen.Visible.push_back(control != nullptr && IsWindowVisible(control));
    }
    FSeen.OkVisible = IsWindowVisible(GetDlgItem(dialog, IDOK)) != FALSE;
    if (!AConfirm) {
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return;
    }
    // The hidden file-name box still takes a name, as a typed one would.
    HWND nameBox = GetDlgItem(dialog, 0x47C);
    if (!nameBox) nameBox = GetDlgItem(dialog, 0x480);
    if (nameBox) SetWindowTextW(nameBox, name.c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  });
}

TDialogAnswerer::~TDialogAnswerer() {
  if (FThread.joinable()) FThread.join();
}

TDialogSeen TDialogAnswerer::Seen() {
  if (FThread.joinable()) FThread.join();
  return FSeen;
}
