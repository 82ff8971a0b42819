#include <windows.h>

#include "BenchmarkForm.h"
#include "platform/win32/Utf16Text.h"
#include "wizard/win32/UMain.h"

// The form's engine seams and its page, reached as the face's own tests reach them.
class TFrmMainTestAccess {
 public:
  static IStatusLines& Memo(TFrmMain& AForm) { return AForm.StatusLines(); }
  static void ProcessMessages(TFrmMain& AForm) { AForm.ProcessMessages(); }
  static void ShowStatusPage(TFrmMain& AForm) { AForm.SetActivePage(TWizardPage::dxStatus); }
};

namespace {

// The memo's appends before they were made flat: for every entry the caret put at the end, the text
// replaced there, the caret scrolled into view. (The memo's own pacing stays idle: it paces only its own.)
class TMemoBefore final : public IStatusLines {
 public:
  explicit TMemoBefore(HWND AMemo) : FMemo(AMemo) {}
  void Add(const std::string& AEntry) override {
    std::wstring text;
    const std::wstring entry = WideFromUtf8(AEntry);
    for (std::size_t i = 0; i < entry.size(); ++i) {
      const wchar_t c = entry[i];
      if (c == L'\r' || c == L'\n') {
        text += L"\r\n";
        if (c == L'\r' && i + 1 < entry.size() && entry[i + 1] == L'\n') ++i;
      } else {
        text += c;
      }
    }
    if (FHasLines) text = L"\r\n" + text;
    FHasLines = true;
    const int end = GetWindowTextLengthW(FMemo);
    SendMessageW(FMemo, EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
    SendMessageW(FMemo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(FMemo, EM_SCROLLCARET, 0, 0);
  }

 private:
  HWND FMemo;
  bool FHasLines = false;
};

class TWin32BenchmarkForm final : public IBenchmarkForm {
 public:
  TWin32BenchmarkForm() : FForm(std::make_unique<TFrmMain>()), FMemoBefore(FForm->cxmStatus) {
    TFrmMainTestAccess::ShowStatusPage(*FForm);
    FForm->Show();
    ProcessMessages();
    FWindow = FForm->Handle();
  }
  ~TWin32BenchmarkForm() override {
    // The form's end ends the message loop: the next form's pump must not find the quit message.
    FForm.reset();
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  IStatusLines& Memo() override { return TFrmMainTestAccess::Memo(*FForm); }
  IStatusLines& MemoBefore() override { return FMemoBefore; }
  void ProcessMessages() override { TFrmMainTestAccess::ProcessMessages(*FForm); }
  void AskForAnswer() override {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(FWindow, WM_NULL, 0, 0, SMTO_NORMAL, 120000, &result);
  }

 private:
  std::unique_ptr<TFrmMain> FForm;
  TMemoBefore FMemoBefore;
  HWND FWindow = nullptr;
};

}  // namespace

void PrepareFace(int&, char**) {}

std::unique_ptr<IBenchmarkForm> OpenBenchmarkForm() { return std::make_unique<TWin32BenchmarkForm>(); }
