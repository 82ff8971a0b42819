// One wizard at a time, with the real V4Brantmoor.exe under Wine: a second start while the wizard runs
// brings the running one to the front (restored when it was minimised) and ends with exit code 0,
// without a window of its own and without touching the installation; the first one goes on. Its guard
// goes with it when it ends, also when it is killed.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "InstalledWizard.h"

namespace {

using e2e::kStep;
using e2e::TWizardProcess;
using ::testing::IsEmpty;

class OneWizard : public e2e::InstalledWizard {};

TEST_F(OneWizard, SecondStartBringsTheRunningWizardToTheFrontAndEnds) {
  ASSERT_NO_FATAL_FAILURE(Install({}));
  TWizardProcess& first = Start();
  HWND window = first.MainWindow(kStep);
  ShowWindow(window, SW_MINIMIZE);
  first.WaitFor("the wizard minimised", kStep, [&] { return IsIconic(window) != FALSE; });

  // A second start that made its form would wait in its message loop and never end.
  EXPECT_EQ(Launch()->WaitForExit(kStep), 0u);
  first.WaitFor("the running wizard restored and in front", kStep,
                [&] { return !IsIconic(window) && GetForegroundWindow() == window; });
  EXPECT_THAT(Installation->ServicesLog(), IsEmpty());
  EXPECT_THAT(Installation->ServerLog(), IsEmpty());
  EXPECT_THAT(Installation->ToolsLog(), IsEmpty());

  // The running wizard goes on; once it has ended, the next start is a wizard of its own.
  first.Click("&Fertig", kStep);
  EXPECT_EQ(first.WaitForExit(kStep), 0u);
  TWizardProcess& next = Start();
  next.Click("&Fertig", kStep);
  EXPECT_EQ(next.WaitForExit(kStep), 0u);
}

TEST_F(OneWizard, GuardOfAKilledWizardIsFreeAgain) {
  ASSERT_NO_FATAL_FAILURE(Install({}));
  Start();
  Wizard.reset();  // killed
  TWizardProcess& next = Start();
  next.Click("&Fertig", kStep);
  EXPECT_EQ(next.WaitForExit(kStep), 0u);
}

}  // namespace
