#include "wizard/qt/Dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "wizard/FailureMessage.h"
#include "wizard/MessageTexts.h"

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

// QMessageBox fixes its size only when it is shown; fit it to the screen and centre it then.
class TCentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* AEvent) override {
    QMessageBox::showEvent(AEvent);
    FitTheScreen();
    Centre();
    // The layout may still settle (word wrap of a long text): fit and centre again once it has.
    QTimer::singleShot(0, this, [this] {
      FitTheScreen();
      Centre();
    });
  }

 private:
  // A text taller than the screen leaves room for scrolls in a view of the height that is left, so the
  // box with its buttons stays on the screen.
  void FitTheScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (FScroll || !screen || !label || !grid) return;
    const int overflow = frameGeometry().height() - screen->availableGeometry().height();
    if (overflow <= 0) return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
    const QSize shown = label->size();
    grid->removeWidget(label);
    FScroll = new QScrollArea(this);
    FScroll->setFrameShape(QFrame::NoFrame);
    FScroll->setWidgetResizable(true);
    FScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FScroll->setWidget(label);
    FScroll->setMinimumSize(shown.width() + FScroll->verticalScrollBar()->sizeHint().width(),
                            std::max(0, shown.height() - overflow));
    grid->addWidget(FScroll, row, column, rows, columns);
    FScroll->show();
    // QMessageBox takes its size anew from its layout.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &request);
  }

  QScrollArea* FScroll = nullptr;

  void Centre() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
};

// Swallows the keyboard and mouse input that reaches any object while it is installed.
class TInputSwallower : public QObject {
 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    switch (AEvent->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TouchCancel:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::TabletMove:
        return true;
      default:
        return QObject::eventFilter(AWatched, AEvent);
    }
  }
};

}  // namespace

void DiscardPendingInput() {
  TInputSwallower swallower;
  QCoreApplication::instance()->installEventFilter(&swallower);
  // What the window system has queued is read and turned into events in one pass and handed out in the
  // next.
  for (int pass = 0; pass < 2; ++pass) QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::instance()->removeEventFilter(&swallower);
}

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
  DiscardPendingInput();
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
