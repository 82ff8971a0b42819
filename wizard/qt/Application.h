#pragma once
// The application object: the program speaks German whatever the machine's locale, Qt's own dialogs
// included (Qt's German catalogue is loaded before any window exists); a failure that leaves any event
// handler ends in the "Fehler" box and the program goes on, as the form's own handlers do it.

#include <QApplication>
#include <QLocale>
#include <QTranslator>

class TApplication : public QApplication {
 public:
  TApplication(int& AArgc, char** AArgv);
  bool notify(QObject* AReceiver, QEvent* AEvent) override;

  // The program's language, for every text and date it shows.
  static QLocale Language();

 private:
  QTranslator FQtCatalogue;
};
