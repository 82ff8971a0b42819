#include "platform/OpenDialog.h"

#include <windows.h>
// commdlg.h needs windows.h first.
#include <commdlg.h>

#include <vector>

#include "platform/win32/Utf16Text.h"

struct TOpenDialogAccess {
  static void SetHandle(TOpenDialog& ADialog, HWND AWindow) { ADialog.FHandle = AWindow; }
};

namespace {

// Room for the chosen name, as the common dialog asks for a buffer of fixed size.
constexpr std::size_t kFileNameRoom = 32768;

// "Text|*.txt|All|*.*" as the zero-separated, doubly zero-terminated list OPENFILENAMEW takes; a
// description without a pattern stands for itself.
std::wstring FilterList(const std::string& AFilter) {
  std::vector<std::wstring> parts;
  std::string part;
  for (char c : AFilter) {
    if (c == '|') {
      parts.push_back(WideFromUtf8(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!AFilter.empty()) parts.push_back(WideFromUtf8(part));
  if (parts.size() % 2 == 1) parts.push_back(parts.back());
  std::wstring list;
  for (const std::wstring& p : parts) list += p + L'\0';
  list += L'\0';
  return list;
}

UINT_PTR CALLBACK HookProc(HWND AWindow, UINT AMessage, WPARAM /*AWParam*/, LPARAM ALParam) {
  if (AMessage == WM_INITDIALOG) {
    auto* ofn = reinterpret_cast<OPENFILENAMEW*>(ALParam);
    SetWindowLongPtrW(AWindow, GWLP_USERDATA, static_cast<LONG_PTR>(ofn->lCustData));
    return 0;
  }
  if (AMessage == WM_NOTIFY) {
    const auto* notify = reinterpret_cast<const OFNOTIFYW*>(ALParam);
    auto* dialog = reinterpret_cast<TOpenDialog*>(GetWindowLongPtrW(AWindow, GWLP_USERDATA));
    if (dialog && notify->hdr.code == CDN_INITDONE) {
      TOpenDialogAccess::SetHandle(*dialog, AWindow);
      if (dialog->OnShow) dialog->OnShow();
    }
  }
  return 0;
}

}  // namespace

TOpenDialog::TOpenDialog() = default;
TOpenDialog::~TOpenDialog() = default;

bool TOpenDialog::Execute() {
  std::vector<wchar_t> file(kFileNameRoom, L'\0');
  const std::wstring initialName = WideFromUtf8(FileName);
  initialName.copy(file.data(), std::min(initialName.size(), kFileNameRoom - 1));
  const std::wstring filter = FilterList(Filter);
  const std::wstring title = WideFromUtf8(Title);
  const std::wstring initialDir = WideFromUtf8(InitialDir);

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetActiveWindow();
  ofn.lpstrFilter = Filter.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = InitialDir.empty() ? nullptr : initialDir.c_str();
  ofn.lpstrTitle = Title.empty() ? nullptr : title.c_str();
  // With a hook the common dialog is the Explorer-style one, which reports CDN_INITDONE.
  ofn.Flags = Options | OFN_EXPLORER | OFN_ENABLEHOOK;
  ofn.lpfnHook = HookProc;
  ofn.lCustData = reinterpret_cast<LPARAM>(this);

  const BOOL confirmed = GetOpenFileNameW(&ofn);
  FHandle = nullptr;
  if (!confirmed) return false;
  FileName = Utf8FromWide(file.data(), wcsnlen(file.data(), file.size()));
  return true;
}

TWindowHandle GetParentWindow(TWindowHandle AWindow) { return GetParent(static_cast<HWND>(AWindow)); }

std::intptr_t SendWindowMessage(TWindowHandle AWindow, std::uint32_t AMessage, std::uintptr_t AWParam,
                                std::intptr_t ALParam) {
  return SendMessageW(static_cast<HWND>(AWindow), AMessage, AWParam, ALParam);
}
