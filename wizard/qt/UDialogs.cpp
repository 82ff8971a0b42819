#include "wizard/qt/UDialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "wizard/MessageTexts.h"
#include "wizard/WizardBehaviour.h"

namespace {

QMessageBox::Icon IconOf(TMsgDlgType AType) {
  switch (AType) {
    case TMsgDlgType::mtWarning:
      return QMessageBox::Warning;
    case TMsgDlgType::mtError:
      return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
      return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// The role each answer plays for QMessageBox (which button Escape presses).
QMessageBox::ButtonRole RoleOf(TMsgDlgBtn AButton) {
  switch (AButton) {
    case mbYes:
      return QMessageBox::YesRole;
    case mbNo:
      return QMessageBox::NoRole;
    case mbOK:
      return QMessageBox::AcceptRole;
    case mbCancel:
      return QMessageBox::RejectRole;
  }
  return QMessageBox::InvalidRole;
}

// QMessageBox fixes its size only when it is shown; centre it then.
class TCentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* AEvent) override {
    QMessageBox::showEvent(AEvent);
    Centre();
    // The layout may still settle (word wrap of a long text): centre again once it has.
    QTimer::singleShot(0, this, [this] { Centre(); });
  }

 private:
  void Centre() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
};

}  // namespace

TModalResult MessageDlg(const QString& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                        TMsgDlgBtn ADefault) {
  TCentredMessageBox box(IconOf(AType), QString::fromUtf8(MessageTitle(AType)), AText, QMessageBox::NoButton,
                         QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  std::vector<std::pair<QAbstractButton*, TModalResult>> results;
  for (const TMessageButton& def : kMessageButtons) {
    if (!(AButtons & def.Button)) continue;
    QPushButton* button = box.addButton(QString::fromUtf8(def.Caption), RoleOf(def.Button));
    results.emplace_back(button, def.Result);
    if (def.Button == ADefault) box.setDefaultButton(button);
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (const auto& [button, result] : results) {
    if (button == clicked) return result;
  }
  return TModalResult::mrNone;
}

void ShowFailure(const QString& AMessage) { MessageDlg(AMessage, TMsgDlgType::mtError, mbOK, mbOK); }

void ShowCurrentException() { ShowFailure(QString::fromStdString(CurrentFailureMessage())); }

TModalResult TQtMessageDialogs::MessageDlg(const std::string& AText, TMsgDlgType AType,
                                           TMsgDlgButtons AButtons, TMsgDlgBtn ADefault) {
  return ::MessageDlg(QString::fromStdString(AText), AType, AButtons, ADefault);
}
