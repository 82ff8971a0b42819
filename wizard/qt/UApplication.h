#pragma once
// The application object: a failure that leaves any event handler ends in the "Fehler" box and the
// program goes on, as the form's own handlers do it.

#include <QApplication>

class TApplication : public QApplication {
 public:
  TApplication(int& AArgc, char** AArgv);
  bool notify(QObject* AReceiver, QEvent* AEvent) override;
};
