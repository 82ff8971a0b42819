#include "wizard/qt/SecondStart.h"

#include <QApplication>
#include <QLocalSocket>
#include <chrono>
#include <thread>

#include "wizard/RunningWizard.h"

TFrontRequests::TFrontRequests(QWidget& AForm, const std::string& AName) : FForm(&AForm) {
  FServer.setSocketOptions(QLocalServer::AbstractNamespaceOption);
  QObject::connect(&FServer, &QLocalServer::newConnection, &FServer, [this] {
    while (QLocalSocket* request = FServer.nextPendingConnection()) {
      request->disconnectFromServer();
      request->deleteLater();
      BringToFront();
    }
  });
  FServer.listen(QString::fromStdString(AName));
}

void TFrontRequests::BringToFront() {
  if (!FForm) return;
  FForm->setWindowState(FForm->windowState() & ~Qt::WindowMinimized);
  FForm->show();
  FForm->raise();
  FForm->activateWindow();
  // A question of the run stands above the wizard: it is what the user has to see.
  QWidget* question = QApplication::activeModalWidget();
  if (question && question != FForm) {
    question->raise();
    question->activateWindow();
  }
}

bool AskRunningWizardToFront(const std::string& AName) {
  const auto end = std::chrono::steady_clock::now() + kRunningWizardWait;
  for (;;) {
    QLocalSocket request;
    request.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    request.connectToServer(QString::fromStdString(AName));
    if (request.waitForConnected(static_cast<int>(kRunningWizardRetry.count()))) {
      request.disconnectFromServer();
      return true;
    }
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kRunningWizardRetry);
  }
}
