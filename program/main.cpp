// V4Brantmoor: prepares the migration of the time recording from version 4 to version 5.

#include <QIcon>

#include "foundation/UBrandingInfo.h"
#include "wizard/qt/UApplication.h"
#include "wizard/qt/UMain.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  application.setWindowIcon(QIcon(QStringLiteral(":/V4Brantmoor.ico")));

  // The default brand names the registry key the engine reads when the form is shown.
  GetBrandingInfo().SetTyp(2);
  GetBrandingInfo().SetValues();

  TFrmMain FrmMain;
  FrmMain.show();
  application.exec();
  return 0;
}
