#include "wizard/qt/UDialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "wizard/WizardBehaviour.h"

namespace {

QString TitleOf(TMsgDlgType AType) {
  switch (AType) {
    case TMsgDlgType::mtWarning:
      return QStringLiteral("Warnung");
    case TMsgDlgType::mtError:
      return QStringLiteral("Fehler");
    case TMsgDlgType::mtInformation:
      return QStringLiteral("Informationen");
    case TMsgDlgType::mtConfirmation:
      return QStringLiteral("Bestätigen");
  }
  return {};
}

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

struct TButtonDef {
  TMsgDlgBtn Button;
  const char* Caption;
  QMessageBox::ButtonRole Role;
  TModalResult Result;
};

// In the order the buttons stand in the row.
const TButtonDef kButtons[] = {
    {mbYes, "&Ja", QMessageBox::YesRole, TModalResult::mrYes},
    {mbNo, "&Nein", QMessageBox::NoRole, TModalResult::mrNo},
    {mbOK, "OK", QMessageBox::AcceptRole, TModalResult::mrOk},
    {mbCancel, "Abbrechen", QMessageBox::RejectRole, TModalResult::mrCancel},
};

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
  TCentredMessageBox box(IconOf(AType), TitleOf(AType), AText, QMessageBox::NoButton,
                         QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  std::vector<std::pair<QAbstractButton*, TModalResult>> results;
  for (const TButtonDef& def : kButtons) {
    if (!(AButtons & def.Button)) continue;
    QPushButton* button = box.addButton(QString::fromUtf8(def.Caption), def.Role);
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
