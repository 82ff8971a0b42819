// V4Brantmoor: prepares the migration of the time recording from version 4 to version 5 (Qt wizard).

#include <QIcon>

#include "program/DefaultBrand.h"
#include "wizard/qt/UApplication.h"
#include "wizard/qt/UMain.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  application.setWindowIcon(QIcon(QStringLiteral(":/V4Brantmoor.ico")));

  UseDefaultBrand();

  TFrmMain FrmMain;
  FrmMain.show();
  application.exec();
  return 0;
}
