#include "WizardDriver.h"

#include <algorithm>
#include <thread>

#include "platform/win32/Utf16Text.h"

namespace e2e {

const char* const kSuccessHeading = "Sichern der Datenbanken erfolgreich.";
const char* const kFailureHeading = "Sichern der Datenbanken nicht erfolgreich:";

namespace {

constexpr wchar_t kMainCaption[] = L"Brantmoor V4";
constexpr int kMemoId = 1001;
constexpr int kDialogTextId = 1002;
constexpr auto kPoll = std::chrono::milliseconds(20);
// A window busy in a blocking step (a service's stop, the pause after forcing connections closed)
// answers late; reads wait this long before they count as not answered.
constexpr UINT kAnswerMilliseconds = 2000;
// The buttons the run locks; the last one is unlocked last.
const char* const kLockedButtons[] = {"&Fertig", "&Zurück", "&Abbruch", "Backuppfad wählen"};

bool ReadText(HWND AWindow, std::string& AText) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(AWindow, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kAnswerMilliseconds, &length))
    return false;
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(AWindow, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_NORMAL, kAnswerMilliseconds, &copied))
    return false;
  text.resize(std::min<std::size_t>(copied, length));
  AText = Utf8FromWide(text);
  return true;
}

// Every descendant of AParent, in window order.
std::vector<HWND> Descendants(HWND AParent) {
  std::vector<HWND> windows;
  EnumChildWindows(
      AParent,
      [](HWND AWindow, LPARAM AList) CALLBACK -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(AList)->push_back(AWindow);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

HWND DescendantWithId(HWND AParent, int AId, const char* AClass) {
  for (HWND window : Descendants(AParent))
    if (GetDlgCtrlID(window) == AId &&
        CompareStringOrdinal(WideFromUtf8(ClassOf(window)).c_str(), -1, WideFromUtf8(AClass).c_str(), -1,
                             TRUE) == CSTR_EQUAL)
      return window;
  return nullptr;
}

bool IsButton(HWND AWindow) {
  return CompareStringOrdinal(WideFromUtf8(ClassOf(AWindow)).c_str(), -1, L"Button", -1, TRUE) == CSTR_EQUAL;
}

std::string Quoted(const std::string& AText) { return "\"" + AText + "\""; }

}  // namespace

std::string ClassOf(HWND AWindow) {
  wchar_t name[256] = {};
  const int length = GetClassNameW(AWindow, name, 256);
  return Utf8FromWide(name, static_cast<std::size_t>(std::max(length, 0)));
}

std::string WindowText(HWND AWindow) {
  std::string text;
  return ReadText(AWindow, text) ? text : std::string();
}

std::vector<std::string> TextLines(const std::string& AText) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < AText.size()) {
    const std::size_t end = AText.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(AText.substr(start));
      break;
    }
    lines.push_back(AText.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TWizardProcess::TWizardProcess(const std::string& AProgram, const std::string& AFolder) {
  std::wstring commandLine = L"\"" + WideFromUtf8(AProgram) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessW(WideFromUtf8(AProgram).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      WideFromUtf8(AFolder).c_str(), &startup, &FInfo))
    throw TDriverError("cannot start " + AProgram + ": Windows error " + std::to_string(GetLastError()));
}

TWizardProcess::~TWizardProcess() {
  if (Running()) {
    TerminateProcess(FInfo.hProcess, 99);
    WaitForSingleObject(FInfo.hProcess, 10000);
  }
  CloseHandle(FInfo.hThread);
  CloseHandle(FInfo.hProcess);
}

bool TWizardProcess::Running() const { return WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT; }

HWND TWizardProcess::MainWindow(TTimeout ATimeout) {
  if (FMain && IsWindow(FMain)) return FMain;
  WaitFor("the main window (class TFrmMain, caption \"Brantmoor V4\") with its button \"&Weiter\"", ATimeout,
          [this] {
            struct TSearch {
              DWORD Process;
              HWND Found;
            } search{FInfo.dwProcessId, nullptr};
            EnumWindows(
                [](HWND AWindow, LPARAM ASearch) CALLBACK -> BOOL {
                  auto& s = *reinterpret_cast<TSearch*>(ASearch);
                  DWORD process = 0;
                  GetWindowThreadProcessId(AWindow, &process);
                  wchar_t caption[64] = {};
                  GetWindowTextW(AWindow, caption, 64);
                  if (process == s.Process && IsWindowVisible(AWindow) && ClassOf(AWindow) == "TFrmMain" &&
                      std::wstring(caption) == kMainCaption) {
                    s.Found = AWindow;
                    return FALSE;
                  }
                  return TRUE;
                },
                reinterpret_cast<LPARAM>(&search));
            FMain = search.Found;
            return FMain && Button("&Weiter");
          });
  return FMain;
}

HWND TWizardProcess::Button(const std::string& AText) {
  if (!FMain) return nullptr;
  for (HWND window : Descendants(FMain)) {
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    if (IsButton(window) && Utf8FromWide(text, wcslen(text)) == AText) return window;
  }
  return nullptr;
}

bool TWizardProcess::ButtonEnabled(const std::string& AText) {
  HWND button = Button(AText);
  return button && IsWindowEnabled(button) && IsWindowVisible(button);
}

bool TWizardProcess::ButtonVisible(const std::string& AText) {
  HWND button = Button(AText);
  return button && IsWindowVisible(button);
}

void TWizardProcess::Click(const std::string& AText, TTimeout ATimeout) {
  MainWindow(ATimeout);
  WaitFor("the button " + Quoted(AText) + " enabled", ATimeout, [&] { return ButtonEnabled(AText); });
  PostMessageW(Button(AText), BM_CLICK, 0, 0);
}

std::string TWizardProcess::MemoText() {
  HWND memo = FMain ? DescendantWithId(FMain, kMemoId, "Edit") : nullptr;
  std::string text;
  if (!memo) return "(no memo: no EDIT child with the control id 1001)";
  if (!ReadText(memo, text)) return "(the memo did not answer WM_GETTEXT)";
  return text;
}

std::optional<int> TWizardProcess::CountVerdicts() {
  HWND memo = FMain ? DescendantWithId(FMain, kMemoId, "Edit") : nullptr;
  std::string text;
  if (!memo || !ReadText(memo, text)) return std::nullopt;
  const std::vector<std::string> lines = TextLines(text);
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& ALine) {
    return ALine == kSuccessHeading || ALine == kFailureHeading;
  }));
}

std::vector<TDialog> TWizardProcess::OpenDialogs() {
  struct TSearch {
    DWORD Process;
    std::vector<HWND> Found;
  } search{FInfo.dwProcessId, {}};
  EnumWindows(
      [](HWND AWindow, LPARAM ASearch) CALLBACK -> BOOL {
        auto& s = *reinterpret_cast<TSearch*>(ASearch);
        DWORD process = 0;
        GetWindowThreadProcessId(AWindow, &process);
        if (process == s.Process && IsWindowVisible(AWindow) && ClassOf(AWindow) == "TMessageForm")
          s.Found.push_back(AWindow);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  std::vector<TDialog> dialogs;
  for (HWND window : search.Found) {
    TDialog dialog;
    dialog.Window = window;
    dialog.Owner = GetWindow(window, GW_OWNER);
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    dialog.Title = Utf8FromWide(title, wcslen(title));
    // A text too long for the screen is drawn by a scrolling window of the program's own.
    for (const char* textClass : {"Static", "TMessageText"})
      if (HWND text = DescendantWithId(window, kDialogTextId, textClass)) dialog.Text = WindowText(text);
    for (HWND child : Descendants(window)) {
      wchar_t caption[128] = {};
      GetWindowTextW(child, caption, 128);
      if (IsButton(child) && IsWindowVisible(child))
        dialog.Buttons.push_back(Utf8FromWide(caption, wcslen(caption)));
    }
    dialogs.push_back(dialog);
  }
  return dialogs;
}

std::optional<TDialog> TWizardProcess::NextDialog(int ARuns, TTimeout ATimeout) {
  MainWindow(ATimeout);
  std::optional<TDialog> found;
  WaitFor("a message dialog (class TMessageForm) or the end of run " + std::to_string(ARuns) +
              " (its verdict in the memo and the buttons free)",
          ATimeout, [&] {
            const std::vector<TDialog> dialogs = OpenDialogs();
            if (!dialogs.empty() && !dialogs.front().Buttons.empty()) {
              found = dialogs.front();
              return true;
            }
            const std::optional<int> verdicts = CountVerdicts();
            if (!verdicts || *verdicts < ARuns) return false;
            return std::all_of(std::begin(kLockedButtons), std::end(kLockedButtons),
                               [this](const char* AButton) { return ButtonEnabled(AButton); });
          });
  return found;
}

TDialog TWizardProcess::WaitForDialog(TTimeout ATimeout) {
  int verdicts = 0;
  WaitFor("the memo to answer WM_GETTEXT", ATimeout, [&] {
    const std::optional<int> counted = CountVerdicts();
    verdicts = counted.value_or(0);
    return counted.has_value();
  });
  const std::optional<TDialog> dialog = NextDialog(verdicts + 1, ATimeout);
  if (!dialog) Fail("a message dialog, but the run ended without one");
  return *dialog;
}

void TWizardProcess::Answer(const TDialog& ADialog, const std::string& AButton, TTimeout ATimeout) {
  HWND button = nullptr;
  for (HWND child : Descendants(ADialog.Window)) {
    wchar_t caption[128] = {};
    GetWindowTextW(child, caption, 128);
    if (IsButton(child) && Utf8FromWide(caption, wcslen(caption)) == AButton) button = child;
  }
  if (!button) Fail("the button " + Quoted(AButton) + " in the dialog " + Quoted(ADialog.Title));
  WaitFor("the button " + Quoted(AButton) + " of the dialog " + Quoted(ADialog.Title) + " enabled", ATimeout,
          [&] { return IsWindowEnabled(button) != FALSE; });
  PostMessageW(button, BM_CLICK, 0, 0);
  WaitFor("the dialog " + Quoted(ADialog.Title) + " to close after " + Quoted(AButton), ATimeout,
          [&] { return !IsWindow(ADialog.Window) || !IsWindowVisible(ADialog.Window); });
}

void TWizardProcess::WaitForRunEnd(int ARuns, TTimeout ATimeout) {
  const std::optional<TDialog> dialog = NextDialog(ARuns, ATimeout);
  if (dialog)
    Fail("the end of run " + std::to_string(ARuns) + ", but a message dialog came: " + Quoted(dialog->Title) +
         " " + Quoted(dialog->Text));
}

bool TWizardProcess::Answers(TTimeout ATimeout) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(MainWindow(ATimeout), WM_NULL, 0, 0, SMTO_NORMAL,
                             static_cast<UINT>(ATimeout.count()), &ignored) != 0;
}

void TWizardProcess::BringToFront(TTimeout ATimeout) {
  HWND window = MainWindow(ATimeout);
  WaitFor("the main window in the foreground", ATimeout, [window] {
    if (GetForegroundWindow() == window) return true;
    SetForegroundWindow(window);
    return false;
  });
}

void TWizardProcess::WaitForIdle(TTimeout ATimeout) {
  if (WaitForInputIdle(FInfo.hProcess, static_cast<DWORD>(ATimeout.count())) != 0)
    Fail("the program to wait for input with its messages handled (WaitForInputIdle)");
}

DWORD TWizardProcess::WaitForExit(TTimeout ATimeout) {
  const auto deadline = std::chrono::steady_clock::now() + ATimeout;
  while (Running()) {
    if (std::chrono::steady_clock::now() > deadline) Fail("the program to end");
    std::this_thread::sleep_for(kPoll);
  }
  DWORD code = 0;
  GetExitCodeProcess(FInfo.hProcess, &code);
  return code;
}

void TWizardProcess::WaitFor(const std::string& AWhat, TTimeout ATimeout,
                             const std::function<bool()>& APredicate) {
  const auto deadline = std::chrono::steady_clock::now() + ATimeout;
  while (!APredicate()) {
    if (!Running()) {
      DWORD code = 0;
      GetExitCodeProcess(FInfo.hProcess, &code);
      Fail(AWhat + ", but the program ended with exit code " + std::to_string(code));
    }
    if (std::chrono::steady_clock::now() > deadline)
      Fail(AWhat + ": not within " + std::to_string(ATimeout.count()) + " ms");
    std::this_thread::sleep_for(kPoll);
  }
}

std::string TWizardProcess::Situation() {
  std::string text = "\n--- memo ---\n";
  if (FMain)
    for (const std::string& line : TextLines(MemoText())) text += line + "\n";
  else
    text += "(no main window)\n";
  for (const TDialog& dialog : Running() ? OpenDialogs() : std::vector<TDialog>{}) {
    text += "--- open dialog " + Quoted(dialog.Title) + " ---\n" + dialog.Text + "\nbuttons:";
    for (const std::string& button : dialog.Buttons) text += " " + Quoted(button);
    text += "\n";
  }
  return text;
}

void TWizardProcess::Fail(const std::string& AWhat) {
  throw TDriverError("waited for " + AWhat + Situation());
}

}  // namespace e2e
