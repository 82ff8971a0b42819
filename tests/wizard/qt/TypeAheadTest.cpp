// Keys and clicks that reach the program through the X server while it is busy, before a question is
// on the screen, neither answer the question nor act on the window below it; what is typed or clicked
// once the question is shown answers it. Runs on the xcb platform under a virtual X server of its own;
// xdotool types and clicks as a person does.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "ModalAnswerer.h"
#include "QtTestApp.h"
#include "wizard/qt/Dialogs.h"

namespace {

// xdotool with these arguments. Until it has ended the program handles no events: what it types or
// clicks waits in the program's queue.
void XInput(const std::string& AArguments) {
  ASSERT_EQ(std::system(("xdotool " + AArguments).c_str()), 0) << AArguments;
}

// The program is busy for a while (a service stops) and handles no events.
void Busy() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

std::string ClickAt(const QPoint& APoint) {
  return "mousemove " + std::to_string(APoint.x()) + " " + std::to_string(APoint.y()) + " click 1";
}

QPoint CentreOf(QMessageBox& ABox, const QString& ACaption) {
  for (QAbstractButton* button : ABox.buttons())
    if (button->text() == ACaption) return button->mapToGlobal(button->rect().center());
  return {};
}

// Runs AAct with the question once it is on the screen and has the keyboard.
void OnceShown(std::function<void(QMessageBox&)> AAct) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, AAct] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || QApplication::activeWindow() != box) return;
    timer->stop();
    timer->deleteLater();
    AAct(*box);
  });
  timer->start();
}

TModalResult AskQuestion2() {
  return TQtMessageDialogs().MessageDlg(
      "Es wurden noch offene Verbindungen gefunden! Soll versucht werden, die Verbindungen zu schließen? "
      "Es kann dabei zu Fehlern kommen!",
      TMsgDlgType::mtError, mbYes | mbCancel, mbYes);
}

// Counts the key presses and clicks that reach a window or its children.
class TInputCounter : public QObject {
 public:
  explicit TInputCounter(QWidget& AWindow) : FWindow(AWindow) { qApp->installEventFilter(this); }
  ~TInputCounter() override { qApp->removeEventFilter(this); }
  int Count = 0;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    auto* widget = qobject_cast<QWidget*>(AWatched);
    if ((AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::MouseButtonPress) && widget &&
        (widget == &FWindow || FWindow.isAncestorOf(widget)))
      ++Count;
    return false;
  }

 private:
  QWidget& FWindow;
};

class TypeAheadTest : public ::testing::Test {
 protected:
  TypeAheadTest() {
    auto* next = new QPushButton(QStringLiteral("&Weiter"), &FWindow);
    next->setDefault(true);
    next->setFocus();
    // The program's window covers the screen and has the keyboard.
    FWindow.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    FWindow.show();
    FWindow.activateWindow();
  }

  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &FWindow; }));
    XInput("key Return");
    ASSERT_TRUE(WaitUntil([&] { return FReached.Count == 1; })) << "typed keys reach the window";
    FReached.Count = 0;
  }

  QApplication& FApplication = TestApplication();
  QWidget FWindow;
  TInputCounter FReached{FWindow};
};

TEST_F(TypeAheadTest, InputQueuedBeforeTheQuestionIsShownIsThrownAway) {
  // Once it is shown, the question takes a click and a typed key.
  QPoint yes;
  OnceShown([&](QMessageBox& ABox) {
    yes = CentreOf(ABox, QStringLiteral("&Ja"));
    XInput(ClickAt(yes));
  });
  EXPECT_EQ(AskQuestion2(), TModalResult::mrYes);
  OnceShown([](QMessageBox&) { XInput("key Return"); });
  EXPECT_EQ(AskQuestion2(), TModalResult::mrYes);
  ASSERT_FALSE(yes.isNull());

  const std::string ahead[] = {"key Return Return Return", "key alt+j", "key space", ClickAt(yes)};
  for (const std::string& input : ahead) {
    SCOPED_TRACE(input);
    FReached.Count = 0;
    XInput(input);
    Busy();
    OnceShown([](QMessageBox& ABox) { XInput(ClickAt(CentreOf(ABox, QStringLiteral("Abbrechen")))); });
    EXPECT_EQ(AskQuestion2(), TModalResult::mrCancel) << "answered before it was shown";
    EXPECT_EQ(FReached.Count, 0) << "acted on the window below the question";
  }
}

// Return pressed twice on a question: the second press must not answer the question that follows at
// once (after the list of connections, question 1 comes again without a pause).
TEST_F(TypeAheadTest, ASecondReturnDoesNotAnswerTheNextQuestion) {
  OnceShown([](QMessageBox&) { XInput("key Return Return"); });
  EXPECT_EQ(AskQuestion2(), TModalResult::mrYes);
  OnceShown([](QMessageBox& ABox) { XInput(ClickAt(CentreOf(ABox, QStringLiteral("Abbrechen")))); });
  EXPECT_EQ(AskQuestion2(), TModalResult::mrCancel);
}

}  // namespace
