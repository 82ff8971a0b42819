#include "wizard/qt/Application.h"

#include <QLibraryInfo>

#include "wizard/qt/Dialogs.h"

TApplication::TApplication(int& AArgc, char** AArgv) : QApplication(AArgc, AArgv) {
  // Without the catalogue Qt's dialogs would speak English in a German program: say so, but go on.
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (FQtCatalogue.load(Language(), QStringLiteral("qtbase"), QStringLiteral("_"), folder))
    installTranslator(&FQtCatalogue);
  else
    qWarning("Qt's German catalogue qtbase_de is missing in %s: Qt's own dialogs stay English",
             qUtf8Printable(folder));
}

QLocale TApplication::Language() { return QLocale(QLocale::German, QLocale::Germany); }

bool TApplication::notify(QObject* AReceiver, QEvent* AEvent) {
  try {
    return QApplication::notify(AReceiver, AEvent);
  } catch (...) {
    ShowCurrentException();
    return false;
  }
}
