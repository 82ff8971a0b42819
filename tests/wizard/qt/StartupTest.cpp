// The program's start-up, run through its own main (compiled in here under another name): the brand
// is switched to the default one before the form exists, the engine reads the default brand's key when
// the form is shown, each way of closing ends the program with exit code 0.

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "BehaviourAccess.h"
#include "Installation.h"
#include "ModalAnswerer.h"
#include "foundation/UBrandingInfo.h"
#include "wizard/qt/UMain.h"

int BrantmoorMain(int argc, char** argv);

class TFrmMainTestAccess {
 public:
  static TBackupHelper* Engine(TFrmMain& AForm) {
    return TWizardBehaviourTestAccess::Engine(AForm.FBehaviour);
  }
};

namespace {

// What the running program is asked while its message loop runs, then how it is closed.
std::function<void(TFrmMain&, TModalAnswerer&)> GInsideLoop;
bool GLoopReached = false;

TFrmMain* TheForm() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* form = qobject_cast<TFrmMain*>(widget)) return form;
  }
  return nullptr;
}

// Runs when main has made the application object: from then on timers work.
void OnApplicationCreated() {
  QTimer::singleShot(0, [] {
    GLoopReached = true;
    auto* answers = new TModalAnswerer;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [answers] { delete answers; });
    TFrmMain* form = TheForm();
    if (!form) {
      ADD_FAILURE() << "no wizard form when the message loop runs";
      QApplication::quit();
      return;
    }
    answers->Watch(form);
    GInsideLoop(*form, *answers);
  });
}
Q_COREAPP_STARTUP_FUNCTION(OnApplicationCreated)

int RunProgram() {
  static char name[] = "V4Brantmoor";
  static char* argv[] = {name, nullptr};
  int argc = 1;
  GLoopReached = false;
  const int code = BrantmoorMain(argc, argv);
  EXPECT_TRUE(GLoopReached);
  return code;
}

TEST(ProgramStartup, DefaultBrandBeforeTheFormAndItsKeyReadWhenShown) {
  TInstallation installation;
  // Before main: the record exists with brand 0.
  ASSERT_EQ(GetBrandingInfo().GetTyp(), 0);
  EXPECT_EQ(GetBrandingInfo().GetDisplayText(), "brisolo");

  GInsideLoop = [&](TFrmMain& AForm, TModalAnswerer&) {
    EXPECT_TRUE(AForm.isVisible());
    EXPECT_EQ(AForm.currentPage(), AForm.dxWillkommen);
    EXPECT_EQ(GetBrandingInfo().GetTyp(), 2);
    EXPECT_EQ(GetBrandingInfo().GetDisplayText(), "FenKestrel Zeiterfassung");
    EXPECT_EQ(GetBrandingInfo().GetProdukt(), "\\FenKestrel Zeiterfassung\\");
    EXPECT_EQ(GetBrandingInfo().GetAbbreviation(), "BRISOLO");
    EXPECT_EQ(GetBrandingInfo().GetSkinName(), "RazOffice2013LightGray");
    EXPECT_EQ(GetBrandingInfo().GetColor(), "$000000FF");
    // The engine, made when the form was shown, found the default brand's folders.
    TBackupHelper* engine = TFrmMainTestAccess::Engine(AForm);
    EXPECT_NE(engine, nullptr);
    if (engine) {
      EXPECT_EQ(engine->GetBackupPath(), installation.DataFolder + "V5_Backup");
    }
    // The window icon: the program's pictures in every size.
    QList<int> sizes;
    for (const QSize& size : QApplication::windowIcon().availableSizes()) sizes << size.width();
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (QList<int>{16, 24, 32, 48, 256}));
    AForm.button(QWizard::FinishButton)->click();
  };
  EXPECT_EQ(RunProgram(), 0);
}

// The program's application object brings Qt's German catalogue: Qt's own dialogs speak German.
TEST(ProgramStartup, QtsOwnDialogsSpeakGerman) {
  TInstallation installation;
  QString title;
  QStringList buttons;
  GInsideLoop = [&](TFrmMain& AForm, TModalAnswerer& AAnswers) {
    AAnswers.OnPicker([&](QFileDialog& APicker) {
      title = APicker.windowTitle();
      for (const QPushButton* button : APicker.findChildren<QPushButton*>()) buttons << button->text();
      APicker.reject();
    });
    AForm.button(QWizard::CustomButton1)->click();
    AForm.button(QWizard::FinishButton)->click();
  };
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(title, QStringLiteral("Verzeichnis suchen"));
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"&Auswählen", "Abbrechen"}));
}

TEST(ProgramStartup, EachWayOfClosingEndsWithExitCodeZero) {
  TInstallation installation;
  const std::pair<const char*, std::function<void(TFrmMain&, TModalAnswerer&)>> ways[] = {
      {"Finish on page 2",
       [](TFrmMain& AForm, TModalAnswerer&) {
         AForm.next();
         AForm.button(QWizard::FinishButton)->click();
       }},
      {"Cancel answered with Yes",
       [](TFrmMain& AForm, TModalAnswerer& AAnswers) {
         AAnswers.Answer(QStringLiteral("&Ja"));
         AForm.button(QWizard::CancelButton)->click();
       }},
      {"the close box", [](TFrmMain& AForm, TModalAnswerer&) { AForm.close(); }},
  };
  for (const auto& [name, close] : ways) {
    SCOPED_TRACE(name);
    GInsideLoop = close;
    EXPECT_EQ(RunProgram(), 0);
  }
}

}  // namespace
