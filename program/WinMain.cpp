// V4Brantmoor: prepares the migration of the time recording from version 4 to version 5 (Win32 wizard).

#include <windows.h>

#include "program/DefaultBrand.h"
#include "program/OneWizard.h"
#include "wizard/FailureMessage.h"
#include "wizard/win32/Application.h"
#include "wizard/win32/Dialogs.h"
#include "wizard/win32/SecondStart.h"
#include "wizard/win32/UMain.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int AShowCommand) {
  // A second wizard would work the same databases and services under the first one's run: it only
  // brings the running one to the front and ends as after a close.
  const TInstanceGuard guard(kWizardGuardName);
  if (guard.AnotherInstanceRuns()) {
    BringRunningWizardToFront();
    return 0;
  }
  InitializeApplication();
  UseDefaultBrand();
  try {
    // The form is a top-level window without owner, so it has the program's task-bar button.
    TFrmMain FrmMain;
    FrmMain.Show(AShowCommand);
    RunMessageLoop();
  } catch (...) {
    // A form that cannot be made: its failure is shown, and the program ends as after a close.
    ShowFailure(nullptr, CurrentFailureMessage());
  }
  return 0;
}
