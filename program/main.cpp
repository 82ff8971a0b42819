// V4Brantmoor: prepares the migration of the time recording from version 4 to version 5 (Qt wizard).

#include <QIcon>

#include "program/DefaultBrand.h"
#include "program/OneWizard.h"
#include "wizard/qt/Application.h"
#include "wizard/qt/Dialogs.h"
#include "wizard/qt/SecondStart.h"
#include "wizard/qt/UMain.h"

int main(int argc, char** argv) {
  // A second wizard would work the same databases and services under the first one's run: it only
  // brings the running one to the front and ends as after a close.
  const TInstanceGuard guard(kWizardGuardName);
  if (guard.AnotherInstanceRuns()) {
    AskRunningWizardToFront(guard.Name());
    return 0;
  }
  TApplication application(argc, argv);
  application.setWindowIcon(QIcon(QStringLiteral(":/V4Brantmoor.ico")));

  UseDefaultBrand();
  try {
    TFrmMain FrmMain;
    const TFrontRequests requests(FrmMain, guard.Name());
    FrmMain.show();
    application.exec();
  } catch (...) {
    // A form that cannot be made: its failure is shown, and the program ends as after a close.
    ShowCurrentException();
  }
  return 0;
}
