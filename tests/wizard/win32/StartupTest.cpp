// The Windows program's start-up, run through its own wWinMain (compiled in here under another name)
// and driven from another thread as a person or another program drives it: the brand is the default
// one before the form exists, the engine reads the default brand's key when the form is shown, the
// window has the program's icons and its task-bar button, each way of closing ends with exit code 0.

#include <gtest/gtest.h>

#include <functional>

#include "BoxAnswerer.h"
#include "FormDriver.h"
#include "Installation.h"
#include "foundation/UBrandingInfo.h"

// Windows declares wWinMain with C linkage, and so the renamed one.
extern "C" int WINAPI BrantmoorMain(HINSTANCE, HINSTANCE, PWSTR, int);

namespace {

// The wizard once it is on the screen, found as another program finds it.
HWND WaitForWizard() {
  for (int i = 0; i < 500; ++i) {
    if (HWND wizard = OwnWindowOfClass(L"TFrmMain")) return wizard;
    Sleep(20);
  }
  return nullptr;
}

// Clicks a button once it can be pressed, as a person waits for a run to end.
void Press(HWND AWizard, const std::wstring& ACaption) {
  HWND button = ButtonOf(AWizard, ACaption);
  ASSERT_NE(button, nullptr);
  for (int i = 0; i < 500 && !IsWindowEnabled(button); ++i) Sleep(20);
  PostMessageW(button, BM_CLICK, 0, 0);
}

// Runs the program while ADrive works its window from another thread; answers the exit code.
int RunProgram(const std::function<void(HWND)>& ADrive) {
  std::thread driver([&] {
    HWND wizard = WaitForWizard();
    if (!wizard) {
      ADD_FAILURE() << "the wizard never showed";
      return;
    }
    ADrive(wizard);
    // A program that does not end is closed through its close box, so the failure shows at once.
    for (int i = 0; i < 1500 && IsWindow(wizard); ++i) Sleep(20);
    if (IsWindow(wizard)) {
      ADD_FAILURE() << "the program did not end";
      PostMessageW(wizard, WM_CLOSE, 0, 0);
    }
  });
  const int code = BrantmoorMain(GetModuleHandleW(nullptr), nullptr, const_cast<PWSTR>(L""), SW_SHOWNORMAL);
  driver.join();
  return code;
}

TEST(ProgramStartup, DefaultBrandBeforeTheFormAndItsKeyReadWhenShown) {
  TTestInstallation installation;
  installation.ShareRegistryWithPrograms();
  // Only the default brand's installation names a database: its engine tries the missing client
  // library and fails, brand 0's would find no databases.
  installation.WriteAliases("zeit=" + installation.DataFolder + "zeit.fdb\n");
  ASSERT_EQ(GetBrandingInfo().GetTyp(), 0);
  TBoxAnswerer answers;
  answers.Answer(L"OK");
  const int code = RunProgram([&](HWND AWizard) {
    EXPECT_EQ(GetBrandingInfo().GetTyp(), 2);
    EXPECT_EQ(GetBrandingInfo().GetDisplayText(), "FenKestrel Zeiterfassung");
    EXPECT_EQ(GetBrandingInfo().GetProdukt(), "\\FenKestrel Zeiterfassung\\");
    EXPECT_EQ(WindowText(AWizard), L"Brantmoor V4");
    EXPECT_EQ(GetWindow(AWizard, GW_OWNER), nullptr) << "the main window owns the task-bar button";
    EXPECT_EQ(GetWindowLongW(AWizard, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_NE(SendMessageW(AWizard, WM_GETICON, ICON_BIG, 0), 0) << "the program's icon";
    EXPECT_NE(SendMessageW(AWizard, WM_GETICON, ICON_SMALL, 0), 0);
    Press(AWizard, L"&Weiter");
    for (int i = 0; i < 500 && !answers.AllAnswered(); ++i) Sleep(20);
    for (int i = 0; i < 500 && OwnMessageBox(); ++i) Sleep(20);
    const std::wstring memo = [&] {
      // The memo's own text, as another program reads it.
      HWND edit = GetDlgItem(AWizard, kStatusMemoId);
      std::wstring text(static_cast<std::size_t>(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
      text.resize(static_cast<std::size_t>(
          SendMessageW(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
      return text;
    }();
    EXPECT_EQ(memo.find(L"Keine Datenbanken"), std::wstring::npos) << "brand 0's installation was read";
    Press(AWizard, L"&Fertig");
  });
  EXPECT_EQ(code, 0);
  const std::vector<TSeenBox> boxes = answers.Boxes();
  ASSERT_EQ(boxes.size(), 1u) << "the failure of the run";
  EXPECT_EQ(boxes[0].Title, L"Fehler");
}

TEST(ProgramStartup, EachWayOfClosingEndsWithExitCodeZero) {
  TTestInstallation installation;
  installation.ShareRegistryWithPrograms();
  const std::pair<const char*, std::function<void(HWND, TBoxAnswerer&)>> ways[] = {
      {"Finish on page 2",
       [](HWND AWizard, TBoxAnswerer&) {
         Press(AWizard, L"&Weiter");
         // Fertig is locked while the run goes on: wait for the run's first line, then for Fertig.
         HWND memo = GetDlgItem(AWizard, kStatusMemoId);
         for (int i = 0; i < 500 && SendMessageW(memo, WM_GETTEXTLENGTH, 0, 0) == 0; ++i) Sleep(20);
         Press(AWizard, L"&Fertig");
       }},
      {"Cancel answered with Yes",
       [](HWND AWizard, TBoxAnswerer& AAnswers) {
         AAnswers.Answer(L"&Ja");
         Press(AWizard, L"&Abbruch");
       }},
      {"the close box", [](HWND AWizard, TBoxAnswerer&) { PostMessageW(AWizard, WM_CLOSE, 0, 0); }},
  };
  for (const auto& [name, close] : ways) {
    SCOPED_TRACE(name);
    TBoxAnswerer answers;
    EXPECT_EQ(RunProgram([&](HWND AWizard) { close(AWizard, answers); }), 0);
    EXPECT_EQ(OwnWindowOfClass(L"TFrmMain"), nullptr) << "the window is gone";
    EXPECT_TRUE(answers.AllAnswered());
    EXPECT_EQ(answers.Unexpected(), 0);
  }
}

}  // namespace
