#pragma once
// How a second start of the Linux program reaches the wizard that runs already: the running wizard
// listens on a local socket named after the instance guard, and a connection to it is the request to
// come to the front. The socket lives in the abstract namespace: no file is left behind by a killed
// wizard, and every user's start reaches it.

#include <QLocalServer>
#include <QPointer>
#include <QWidget>
#include <string>

class TFrontRequests {
 public:
  // Listens under AName and brings AForm to the front for each request. When another program holds the
  // name, no request arrives: the wizard runs all the same.
  TFrontRequests(QWidget& AForm, const std::string& AName);
  TFrontRequests(const TFrontRequests&) = delete;
  TFrontRequests& operator=(const TFrontRequests&) = delete;

 private:
  void BringToFront();

  QPointer<QWidget> FForm;
  QLocalServer FServer;
};

// Asks the wizard listening under AName to come to the front; answers whether it was reached. Needs no
// application object.
bool AskRunningWizardToFront(const std::string& AName);
