#include "wizard/win32/SecondStart.h"

#include <windows.h>

#include <chrono>
#include <thread>

#include "wizard/RunningWizard.h"
#include "wizard/win32/UMain.h"

namespace {

HWND ShownWizard() {
  HWND wizard = FindWindowW(kFormClassName, nullptr);
  return wizard && IsWindowVisible(wizard) ? wizard : nullptr;
}

}  // namespace

bool BringRunningWizardToFront() {
  const auto end = std::chrono::steady_clock::now() + kRunningWizardWait;
  HWND wizard = ShownWizard();
  while (!wizard && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(kRunningWizardRetry);
    wizard = ShownWizard();
  }
  if (!wizard) return false;
  if (IsIconic(wizard)) ShowWindow(wizard, SW_RESTORE);
  // A question of the run stands above the wizard: it is what the user has to see.
  SetForegroundWindow(GetLastActivePopup(wizard));
  return true;
}
