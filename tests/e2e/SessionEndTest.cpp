// A logoff or shutdown as Wine's "wineboot --end-session" makes it: each process's top-level windows
// are asked whether the session may end (WM_QUERYENDSESSION); when one refuses, the session end stops
// there and wineboot answers 1; when all agree, they are told (WM_ENDSESSION) and the process is ended.
// While a run goes on the wizard refuses, stays and completes its run; after the run the session ends
// as before and takes the program with it.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "InstalledWizard.h"
#include "RunTestSupport.h"
#include "WineRunSupport.h"

namespace {

using namespace runtest;
using namespace wineruns;
using e2e::kRun;
using e2e::kStep;
using e2e::TDialog;
using e2e::TWizardProcess;
using ::testing::Each;
using ::testing::ElementsAreArray;

// Ends the session; answers wineboot's exit code: 1 when a window refused.
DWORD EndSession() {
  wchar_t commandLine[] = L"wineboot.exe --end-session";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    ADD_FAILURE() << "wineboot cannot be started: Windows error " << GetLastError();
    return 99;
  }
  DWORD code = 99;
  if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
    GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

class SessionEnd : public e2e::InstalledWizard {};

TEST_F(SessionEnd, RefusedWhileARunGoesOnAndEndsTheProgramAfterIt) {
  ASSERT_NO_FATAL_FAILURE(Install({"--foreign", "Mobil"}));
  TWizardProcess& wizard = Start();
  wizard.Click("&Weiter", kStep);
  // The run waits for an answer, with the product's services stopped.
  const TDialog question = wizard.WaitForDialog(kStep);
  EXPECT_EQ(question.Text, Question1("Mobil"));
  EXPECT_THAT(States(kProductServices), Each(kStopped));

  EXPECT_EQ(EndSession(), 1u) << "the session end was not refused";
  EXPECT_TRUE(IsWindow(question.Window)) << "the run's question went with the session";

  // Ja, Ja to force Mobil's attachment closed, and Ja once it is gone.
  wizard.Answer(question, "&Ja", kStep);
  for (const std::string& text : {kQuestion2, Question1("Mobil")}) {
    const TDialog next = wizard.WaitForDialog(kStep);
    EXPECT_EQ(next.Text, text);
    wizard.Answer(next, "&Ja", kStep);
  }
  wizard.WaitForRunEnd(1, kRun);
  const std::vector<std::string> memo = wizard.MemoLines();
  ASSERT_GE(memo.size(), 5u);
  EXPECT_EQ(memo[memo.size() - 4], e2e::kSuccessHeading) << wizard.MemoText();
  ExpectEveryDatabaseBackedUpAndOnline(*Installation);
  EXPECT_THAT(Installation->ServicesLog(), ElementsAreArray(WholeRunEvents()));
  EXPECT_THAT(States(kProductServices), Each(kRunning));
  EXPECT_THAT(States(kFirebirdServices), Each(kRunning));

  // After the run nothing holds the session any more.
  EXPECT_EQ(EndSession(), 0u);
  EXPECT_EQ(wizard.WaitForExit(kStep), 0u);
}

}  // namespace
