// The program's start-up, run through its own main (compiled in here under another name): the brand
// is switched to the default one before the form exists, the engine reads the default brand's key when
// the form is shown, each way of closing ends the program with exit code 0, and so does a form that
// cannot be made, after its error box.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

#include "Installation.h"
#include "ModalAnswerer.h"
#include "foundation/UBrandingInfo.h"
#include "wizard/qt/UMain.h"

int BrantmoorMain(int argc, char** argv);

class TFrmMainTestAccess {
 public:
  static TBackupHelper* Engine(TFrmMain& AForm) { return AForm.FBehaviour.BackupHelper(); }
};

// Out of memory while the form is made: once armed, the first allocation that the form's constructor
// makes itself fails, as it would when memory runs out there.
std::atomic<bool> GFormAllocationFails{false};

namespace {

thread_local bool GInsideAllocation = false;

bool CalledByTheFormsConstructor(void* AReturnAddress) {
  // The test program exports its symbols, so the constructor is found by its mangled name.
  Dl_info info{};
  return dladdr(AReturnAddress, &info) != 0 && info.dli_sname &&
         std::strncmp(info.dli_sname, "_ZN8TFrmMainC", 13) == 0;
}

}  // namespace

void* operator new(std::size_t ASize) {
  if (GFormAllocationFails && !GInsideAllocation) {
    GInsideAllocation = true;
    const bool fails = CalledByTheFormsConstructor(__builtin_return_address(0));
    GInsideAllocation = false;
    if (fails) {
      GFormAllocationFails = false;
      throw std::bad_alloc();
    }
  }
  if (void* block = std::malloc(ASize ? ASize : 1)) return block;
  throw std::bad_alloc();
}
void operator delete(void* ABlock) noexcept { std::free(ABlock); }
void operator delete(void* ABlock, std::size_t) noexcept { std::free(ABlock); }

namespace {

// What the running program is asked while its message loop runs, then how it is closed.
std::function<void(TFrmMain&, TModalAnswerer&)> GInsideLoop;
bool GLoopReached = false;

// A start whose form cannot be made has no message loop: its boxes are answered from the application's
// start to its end.
bool GFormCannotBeMade = false;
TModalAnswerer* GAnswersWithoutLoop = nullptr;
std::vector<TSeenBox> GBoxesWithoutLoop;

TFrmMain* TheForm() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* form = qobject_cast<TFrmMain*>(widget)) return form;
  }
  return nullptr;
}

// Runs when main has made the application object: from then on timers work.
void OnApplicationCreated() {
  if (GFormCannotBeMade) {
    GAnswersWithoutLoop = new TModalAnswerer;
    GAnswersWithoutLoop->Answer(QStringLiteral("OK"));
    // Called first thing when the application object goes, while its timers can still be stopped.
    qAddPostRoutine([] {
      GBoxesWithoutLoop = GAnswersWithoutLoop->Boxes();
      delete GAnswersWithoutLoop;
      GAnswersWithoutLoop = nullptr;
    });
    return;
  }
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

int StartProgram() {
  static char name[] = "V4Brantmoor";
  static char* argv[] = {name, nullptr};
  int argc = 1;
  GLoopReached = false;
  return BrantmoorMain(argc, argv);
}

int RunProgram() {
  const int code = StartProgram();
  EXPECT_TRUE(GLoopReached);
  return code;
}

TEST(ProgramStartup, DefaultBrandBeforeTheFormAndItsKeyReadWhenShown) {
  TTestInstallation installation;
  installation.ShareRegistryWithPrograms();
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
  TTestInstallation installation;
  installation.ShareRegistryWithPrograms();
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
  TTestInstallation installation;
  installation.ShareRegistryWithPrograms();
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

// Memory runs out while the form is made: the error box names the failure, and the program ends as
// after a close, with exit code 0.
TEST(ProgramStartup, FormThatCannotBeMadeEndsInTheErrorBoxWithExitCodeZero) {
  TTestInstallation installation;
  installation.ShareRegistryWithPrograms();
  GFormCannotBeMade = true;
  GFormAllocationFails = true;
  const int code = StartProgram();
  GFormCannotBeMade = false;
  EXPECT_FALSE(GFormAllocationFails) << "the form's constructor was never reached";
  GFormAllocationFails = false;

  EXPECT_EQ(code, 0);
  EXPECT_FALSE(GLoopReached);
  ASSERT_EQ(GBoxesWithoutLoop.size(), 1u);
  const TSeenBox& box = GBoxesWithoutLoop.front();
  EXPECT_EQ(box.Title, QStringLiteral("Fehler"));
  EXPECT_EQ(box.Text, QStringLiteral("std::bad_alloc"));
  EXPECT_EQ(box.Buttons, QStringList{QStringLiteral("OK")});
  EXPECT_TRUE(box.Scripted);

  // The program starts again as before: the failed start left nothing behind.
  GInsideLoop = [](TFrmMain& AForm, TModalAnswerer&) { AForm.close(); };
  EXPECT_EQ(RunProgram(), 0);
}

}  // namespace
