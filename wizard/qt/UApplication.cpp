#include "wizard/qt/UApplication.h"

#include "wizard/qt/UDialogs.h"

TApplication::TApplication(int& AArgc, char** AArgv) : QApplication(AArgc, AArgv) {}

bool TApplication::notify(QObject* AReceiver, QEvent* AEvent) {
  try {
    return QApplication::notify(AReceiver, AEvent);
  } catch (...) {
    ShowCurrentException();
    return false;
  }
}
