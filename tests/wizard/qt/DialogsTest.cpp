// The engine's questions as the user sees them: German titles and buttons, the given default, the
// answer mapped back, the box centred on the screen.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <string>

#include "ModalAnswerer.h"
#include "QtTestApp.h"
#include "wizard/qt/Dialogs.h"

namespace {

class DialogsTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(FAnswers.AllAnswered()); }

  QApplication& FApplication = TestApplication();
  TModalAnswerer FAnswers;
  TQtMessageDialogs FDialogs;
};

struct TKindCase {
  TMsgDlgType Type;
  const char* Title;
  QMessageBox::Icon Icon;
};

TEST_F(DialogsTest, EachKindHasItsGermanTitleAndIcon) {
  const TKindCase cases[] = {
      {TMsgDlgType::mtError, "Fehler", QMessageBox::Critical},
      {TMsgDlgType::mtInformation, "Informationen", QMessageBox::Information},
      {TMsgDlgType::mtWarning, "Warnung", QMessageBox::Warning},
      {TMsgDlgType::mtConfirmation, "Bestätigen", QMessageBox::Question},
  };
  for (const TKindCase& c : cases) {
    FAnswers.Answer(QStringLiteral("OK"));
    EXPECT_EQ(FDialogs.MessageDlg("Es bestehen noch Verbindungen: ä", c.Type, mbOK, mbOK),
              TModalResult::mrOk);
    const TSeenBox& box = FAnswers.Boxes().back();
    EXPECT_EQ(box.Title, QString::fromUtf8(c.Title));
    EXPECT_EQ(box.Icon, c.Icon) << c.Title;
    EXPECT_EQ(box.Text, QStringLiteral("Es bestehen noch Verbindungen: ä"));
  }
}

struct TButtonCase {
  TMsgDlgButtons Buttons;
  TMsgDlgBtn Default;
  QStringList Captions;
  const char* Click;
  TModalResult Result;
};

TEST_F(DialogsTest, ButtonsDefaultAndAnswer) {
  const TButtonCase cases[] = {
      {mbYes | mbCancel, mbYes, {"&Ja", "Abbrechen"}, "&Ja", TModalResult::mrYes},
      {mbYes | mbCancel, mbYes, {"&Ja", "Abbrechen"}, "Abbrechen", TModalResult::mrCancel},
      {mbYes | mbNo, mbNo, {"&Ja", "&Nein"}, "&Nein", TModalResult::mrNo},
      {mbOK, mbOK, {"OK"}, "OK", TModalResult::mrOk},
      {mbYes | mbNo | mbOK | mbCancel,
       mbCancel,
       {"&Ja", "&Nein", "OK", "Abbrechen"},
       "OK",
       TModalResult::mrOk},
  };
  for (const TButtonCase& c : cases) {
    FAnswers.Answer(QString::fromUtf8(c.Click));
    EXPECT_EQ(FDialogs.MessageDlg("Fortfahren?", TMsgDlgType::mtInformation, c.Buttons, c.Default), c.Result);
    const TSeenBox& box = FAnswers.Boxes().back();
    QStringList sorted = box.Buttons;
    QStringList expected = c.Captions;
    sorted.sort();
    expected.sort();
    EXPECT_EQ(sorted, expected);
    const char* captionOfDefault = c.Default == mbYes  ? "&Ja"
                                   : c.Default == mbNo ? "&Nein"
                                   : c.Default == mbOK ? "OK"
                                                       : "Abbrechen";
    EXPECT_EQ(box.DefaultButton, QString::fromUtf8(captionOfDefault));
  }
}

TEST_F(DialogsTest, BoxClosedWithoutAButtonAnswersNone) {
  // Nothing scripted: the answerer closes the box as the window's close box would.
  EXPECT_EQ(FDialogs.MessageDlg("Frage", TMsgDlgType::mtInformation, mbYes | mbNo, mbYes),
            TModalResult::mrNone);
  EXPECT_EQ(FAnswers.Unexpected(), 1);
}

TEST_F(DialogsTest, BoxStandsInTheMiddleOfTheScreen) {
  FAnswers.Answer(QStringLiteral("&Ja"));
  FDialogs.MessageDlg(
      "Es wurden noch offene Verbindungen gefunden! Soll versucht werden, die Verbindungen zu schließen? "
      "Es kann dabei zu Fehlern kommen!",
      TMsgDlgType::mtError, mbYes | mbCancel, mbYes);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint offset = FAnswers.Boxes().back().Geometry.center() - screen.center();
  EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
}

// The list of connections still open can be long: the box stays inside the screen with its button on
// it, and the whole list scrolls in it.
TEST_F(DialogsTest, LongListStaysInsideTheScreenAndScrolls) {
  std::string text = "Folgende Verbindungen sind noch offen: \n\r";
  for (int i = 1; i <= 200; ++i)
    text += "\n\r10.0.0." + std::to_string(i) + "/5000 : Planer" + std::to_string(i) + ".exe";
  struct {
    QRect Frame, Ok;
    QString Text;
    int ScrollRange = 0;
  } seen;
  FAnswers.OnBox([&](QMessageBox& ABox) {
    seen.Frame = ABox.frameGeometry();
    QAbstractButton* ok = ABox.buttons().front();
    seen.Ok = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
    seen.Text = ABox.text();
    if (auto* scroll = ABox.findChild<QScrollArea*>())
      seen.ScrollRange = scroll->verticalScrollBar()->maximum();
    ok->click();
  });
  EXPECT_EQ(FDialogs.MessageDlg(text, TMsgDlgType::mtInformation, mbOK, mbOK), TModalResult::mrOk);

  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(screen.contains(seen.Frame)) << "the box leaves the screen";
  EXPECT_TRUE(seen.Frame.contains(seen.Ok) && screen.contains(seen.Ok)) << "OK is off the screen";
  EXPECT_EQ(seen.Text, QString::fromStdString(text)) << "the whole list";
  EXPECT_GT(seen.ScrollRange, 0) << "the list scrolls";
}

TEST_F(DialogsTest, FailureBoxShowsTheExceptionMessage) {
  const struct {
    std::function<void()> Raise;
    const char* Message;
  } cases[] = {
      {[] { throw std::runtime_error("Verbindung zu 127.0.0.1/1:demo fehlgeschlagen"); },
       "Verbindung zu 127.0.0.1/1:demo fehlgeschlagen"},
      {[] { throw 42; }, "Unbekannter Fehler."},
  };
  for (const auto& c : cases) {
    FAnswers.Answer(QStringLiteral("OK"));
    try {
      c.Raise();
    } catch (...) {
      ShowCurrentException();
    }
    const TSeenBox& box = FAnswers.Boxes().back();
    EXPECT_EQ(box.Title, QStringLiteral("Fehler"));
    EXPECT_EQ(box.Text, QString::fromUtf8(c.Message));
    EXPECT_EQ(box.Buttons, QStringList{QStringLiteral("OK")});
  }
}

// The application's safety net: a failure that leaves any event handler ends in the error box, and
// the program goes on handling events.
TEST_F(DialogsTest, FailureLeavingAnEventHandlerEndsInTheErrorBox) {
  class TFailing : public QObject {
   public:
    int Handled = 0;
    bool event(QEvent* AEvent) override {
      if (AEvent->type() != QEvent::User) return QObject::event(AEvent);
      ++Handled;
      throw std::runtime_error("Dienst FKZEFServerV4 antwortet nicht");
    }
  } failing;
  FAnswers.Answer(QStringLiteral("OK"));
  QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
  ASSERT_TRUE(WaitUntil([&] { return !FAnswers.Boxes().empty(); }));
  EXPECT_EQ(FAnswers.Boxes().back().Title, QStringLiteral("Fehler"));
  EXPECT_EQ(FAnswers.Boxes().back().Text, QStringLiteral("Dienst FKZEFServerV4 antwortet nicht"));

  FAnswers.Answer(QStringLiteral("OK"));
  QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
  ASSERT_TRUE(WaitUntil([&] { return FAnswers.Boxes().size() == 2; }));
  EXPECT_EQ(failing.Handled, 2);
}

}  // namespace
