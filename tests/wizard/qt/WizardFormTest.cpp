// The wizard walked as a person walks it, on a real engine over an installation in a temporary
// folder: no databases (the engine's error lines), or an alias whose server does not answer (a failure
// that leaves the run). Every modal box is answered from a timer.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWizardPage>
#include <filesystem>

#include "Installation.h"
#include "ModalAnswerer.h"
#include "QtTestApp.h"
#include "Verdicts.h"
#include "foundation/UBrandingInfo.h"
#include "wizard/qt/UMain.h"
#include "wizard/qt/UWrapper.h"

class TFrmMainTestAccess {
 public:
  static TBackupHelper* Engine(TFrmMain& AForm) { return AForm.FBehaviour.BackupHelper(); }
};

namespace {

const QStringList kNoDatabasesLines = QtLines(kNoDatabasesVerdict);

// The enabled state of the wizard's buttons at one moment.
struct TButtons {
  bool Back, Next, Cancel, Finish, Help, Custom;
};

class WizardFormTest : public ::testing::Test {
 protected:
  WizardFormTest() {
    GetBrandingInfo().SetTyp(2);
    GetBrandingInfo().SetValues();
  }

  void TearDown() override {
    FForm.reset();
    EXPECT_EQ(FAnswers.Unexpected(), 0) << "a modal window nobody expected";
    EXPECT_TRUE(FAnswers.AllAnswered()) << "an expected modal window never came";
  }

  TFrmMain& Show() {
    FForm = std::make_unique<TFrmMain>(FInstallation.Host());
    FAnswers.Watch(FForm.get());
    FForm->show();
    // Every change of the memo is a moment inside a run: the engine's lines and the verdict.
    QObject::connect(FForm->cxmStatus, &QPlainTextEdit::textChanged,
                     [this] { FDuringRun.push_back(Buttons()); });
    return *FForm;
  }

  QStringList Lines() const {
    const QString text = FForm->cxmStatus->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  }

  TButtons Buttons() const {
    auto on = [this](QWizard::WizardButton AWhich) { return FForm->button(AWhich)->isEnabled(); };
    return {on(QWizard::BackButton),   on(QWizard::NextButton), on(QWizard::CancelButton),
            on(QWizard::FinishButton), on(QWizard::HelpButton), on(QWizard::CustomButton1)};
  }

  void Click(QWizard::WizardButton AWhich) { FForm->button(AWhich)->click(); }

  void PressEscape() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(FForm.get(), &press);
  }

  QApplication& FApplication = TestApplication();
  TTestInstallation FInstallation;
  TModalAnswerer FAnswers;
  std::unique_ptr<TFrmMain> FForm;
  std::vector<TButtons> FDuringRun;
};

TEST_F(WizardFormTest, StartsOnTheWelcomePageWithItsTextsAndNoRun) {
  TFrmMain& form = Show();
  EXPECT_EQ(form.currentPage(), form.dxWillkommen);
  EXPECT_TRUE(Lines().isEmpty());
  EXPECT_NE(TFrmMainTestAccess::Engine(form), nullptr) << "the engine is made when the form is shown";

  EXPECT_EQ(form.windowTitle(), QStringLiteral("Brantmoor V4"));
  EXPECT_EQ(form.wizardStyle(), QWizard::ModernStyle);
  EXPECT_EQ(form.dxWillkommen->title(), QStringLiteral("Herzlich Willkommen!"));
  EXPECT_EQ(form.dxWillkommen->subTitle(), QStringLiteral("Das Programm hilft Ihnen bei der Migrierung Ihrer "
                                                          "Datenbanken aus der Version 4 in die Version 5."));
  EXPECT_EQ(form.dxStatus->title(), QStringLiteral("Sicherung"));
  EXPECT_EQ(form.dxStatus->subTitle(), QStringLiteral("Sicherung der Datenbanken."));

  const std::pair<const char*, const char*> notes[] = {
      {"cxZibSicherungInfo1",
       "Bitte stellen Sie sicher, dass alle Anwendungen der Zeiterfassung geschlossen sind."},
      {"cxZibSicherungInfo2", "Die bestehende Datenbank der Version 4 wird nicht verändert."},
      {"cxZibSicherungInfo3",
       "Es wird aus der Datenbank der Version 4 eine Backupdatei zur Wiederherstellung in der Version 5 "
       "erzeugt."},
      {"cxZibSicherungInfo4",
       "Trotzdem sollten Sie eine regelmäßige und aktuelle Sicherung ihrer Daten vorhalten können."},
  };
  int previousTop = -1;
  for (const auto& [name, caption] : notes) {
    auto* label = form.findChild<TcxZibLabel*>(QString::fromLatin1(name));
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->text(), QString::fromUtf8(caption));
    EXPECT_TRUE(label->isVisible()) << name;
    EXPECT_TRUE(label->Transparent()) << name;
    EXPECT_FALSE(label->WordWrap()) << name;
    EXPECT_FALSE(label->Style().LookAndFeel().NativeStyle) << name;
    EXPECT_EQ(label->Font().pointSize(), 9) << name;
    EXPECT_GT(label->y(), previousTop) << name << " stands below the note before it";
    previousTop = label->y();
  }

  const std::pair<QWizard::WizardButton, const char*> captions[] = {
      {QWizard::BackButton, "&Zurück"},
      {QWizard::NextButton, "&Weiter"},
      {QWizard::CancelButton, "&Abbruch"},
      {QWizard::FinishButton, "&Fertig"},
      {QWizard::CustomButton1, "Backuppfad wählen"},
  };
  for (const auto& [which, caption] : captions) {
    EXPECT_EQ(form.button(which)->text(), QString::fromUtf8(caption));
    EXPECT_TRUE(form.button(which)->isVisible()) << caption;
  }
  EXPECT_TRUE(form.button(QWizard::FinishButton)->isEnabled()) << "Finish works on the first page";
  EXPECT_FALSE(form.button(QWizard::HelpButton)->isVisible());
  EXPECT_FALSE(form.button(QWizard::HelpButton)->isEnabled());
  QAbstractButton* custom = form.button(QWizard::CustomButton1);
  EXPECT_EQ(custom->width(), 120);
  EXPECT_LT(custom->mapTo(&form, QPoint()).x(), form.button(QWizard::BackButton)->mapTo(&form, QPoint()).x())
      << "the custom button stands at the left end of the row";

  EXPECT_TRUE(form.cxmStatus->isReadOnly());
  EXPECT_EQ(form.cxmStatus->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form.cxmStatus->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(form.cxmStatus->lineWrapMode(), QPlainTextEdit::WidgetWidth);

  // Back on the first page goes nowhere and runs nothing.
  form.back();
  EXPECT_EQ(form.currentPage(), form.dxWillkommen);
  EXPECT_TRUE(Lines().isEmpty());
  EXPECT_TRUE(FDuringRun.empty());
}

// Made as small as it goes, on either page, the wizard keeps every control whole: none covers another,
// none leaves the window, no text is cut.
TEST_F(WizardFormTest, AtItsSmallestSizeNothingOverlapsOrIsCut) {
  TFrmMain& form = Show();
  for (const bool statusPage : {false, true}) {
    SCOPED_TRACE(statusPage ? "status page" : "welcome page");
    if (statusPage) Click(QWizard::NextButton);
    form.resize(1, 1);
    QCoreApplication::processEvents();
    EXPECT_LE(form.minimumWidth(), 700) << "the smallest size is near the size it starts with";
    std::vector<QWidget*> controls;
    for (QWidget* widget : form.findChildren<QWidget*>())
      if (widget->isVisibleTo(&form) &&
          (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
           widget == form.cxmStatus) &&
          !(qobject_cast<QLabel*>(widget) && static_cast<QLabel*>(widget)->text().isEmpty()))
        controls.push_back(widget);
    ASSERT_GE(controls.size(), statusPage ? 8u : 11u);
    for (QWidget* control : controls) {
      const QRect r(control->mapTo(&form, QPoint()), control->size());
      const QString name = control->objectName() + " " + control->property("text").toString();
      EXPECT_TRUE(form.rect().contains(r)) << name.toStdString() << " leaves the window";
      // A label as wide as its text; a button's caption inside its frame (the custom button's width is
      // fixed at 120, which "Backuppfad wählen" all but fills).
      const auto* button = qobject_cast<QAbstractButton*>(control);
      const int needed = button ? control->fontMetrics().horizontalAdvance(button->text().remove('&')) + 2
                                : control->minimumSizeHint().width();
      EXPECT_GE(control->width(), needed) << name.toStdString() << " is cut";
      for (QWidget* other : controls) {
        if (other != control && !other->isAncestorOf(control) && !control->isAncestorOf(other)) {
          EXPECT_FALSE(r.intersects(QRect(other->mapTo(&form, QPoint()), other->size())))
              << name.toStdString() << " overlaps " << other->objectName().toStdString();
        }
      }
    }
  }
}

TEST_F(WizardFormTest, EveryArrivalOnTheStatusPageRunsOnceWithTheButtonsLocked) {
  TFrmMain& form = Show();
  Click(QWizard::NextButton);
  EXPECT_EQ(form.currentPage(), form.dxStatus);
  EXPECT_EQ(Lines(), kNoDatabasesLines);

  ASSERT_FALSE(FDuringRun.empty());
  const TButtons after = Buttons();
  for (const TButtons& during : FDuringRun) {
    EXPECT_FALSE(during.Back);
    EXPECT_FALSE(during.Finish);
    EXPECT_FALSE(during.Cancel);
    EXPECT_FALSE(during.Custom);
    EXPECT_EQ(during.Next, after.Next) << "Next is not part of the lock";
    EXPECT_FALSE(during.Help);
  }
  EXPECT_TRUE(after.Back);
  EXPECT_TRUE(after.Finish);
  EXPECT_TRUE(after.Cancel);
  EXPECT_TRUE(after.Custom);
  EXPECT_FALSE(form.button(QWizard::HelpButton)->isVisible());

  // Back runs nothing; Next again runs again, below the first run's lines.
  Click(QWizard::BackButton);
  EXPECT_EQ(form.currentPage(), form.dxWillkommen);
  EXPECT_EQ(Lines(), kNoDatabasesLines);
  Click(QWizard::NextButton);
  EXPECT_EQ(Lines(), kNoDatabasesLines + kNoDatabasesLines);
  EXPECT_TRUE(Buttons().Back);
  EXPECT_FALSE(form.button(QWizard::HelpButton)->isVisible());
}

TEST_F(WizardFormTest, FailureLeavingTheRunUnlocksTheButtonsAndShowsTheErrorBox) {
  // An alias on a port where no server listens: the connection check raises.
  FInstallation.WriteAliases("zeit=" + FInstallation.DataFolder + "zeit.fdb\n");
  TFrmMain& form = Show();
  FAnswers.Answer(QStringLiteral("OK"));
  Click(QWizard::NextButton);

  ASSERT_EQ(FAnswers.Boxes().size(), 1u);
  const TSeenBox& box = FAnswers.Boxes().front();
  EXPECT_EQ(box.Title, QStringLiteral("Fehler"));
  EXPECT_FALSE(box.Text.isEmpty());
  EXPECT_EQ(box.Icon, QMessageBox::Critical);
  for (int which :
       {QWizard::BackButton, QWizard::CancelButton, QWizard::FinishButton, QWizard::CustomButton1})
    EXPECT_TRUE(box.WizardButtons.at(which)) << "button " << which << " free again before the error box";

  EXPECT_EQ(form.currentPage(), form.dxStatus);
  EXPECT_TRUE(form.isVisible());
  const QStringList lines = Lines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.front(),
            QString::fromStdString("Pfad zum Firebird-Server: " + FInstallation.FirebirdFolder));
  EXPECT_FALSE(lines.contains(QStringLiteral("Sichern der Datenbanken nicht erfolgreich:")));
  EXPECT_FALSE(lines.contains(QStringLiteral("Sicherung beendet.")));

  // The wizard goes on: another run, another box.
  FAnswers.Answer(QStringLiteral("OK"));
  Click(QWizard::BackButton);
  Click(QWizard::NextButton);
  EXPECT_EQ(FAnswers.Boxes().size(), 2u);
  EXPECT_TRUE(Buttons().Back);
}

TEST_F(WizardFormTest, CloseBoxDuringARunThatFailsClosesAfterTheErrorBox) {
  FInstallation.WriteAliases("zeit=" + FInstallation.DataFolder + "zeit.fdb\n");
  TFrmMain& form = Show();
  bool tried = false;
  QObject::connect(form.cxmStatus, &QPlainTextEdit::textChanged, [&] {
    if (tried) return;
    tried = true;
    form.close();
  });
  FAnswers.Answer(QStringLiteral("OK"));
  Click(QWizard::NextButton);

  EXPECT_TRUE(tried);
  ASSERT_EQ(FAnswers.Boxes().size(), 1u);
  EXPECT_EQ(FAnswers.Boxes().front().Title, QStringLiteral("Fehler"));
  EXPECT_FALSE(form.isVisible()) << "the close asked for during the run is not lost when the run fails";
}

struct TCancelCase {
  const char* Name;
  bool OnStatusPage;
  bool ByEscape;
  const char* Answer;
  bool Closes;
};

TEST_F(WizardFormTest, CancelAsksAndClosesOnlyOnYes) {
  const TCancelCase cases[] = {
      {"No on page 1", false, false, "&Nein", false},   {"Yes on page 1", false, false, "&Ja", true},
      {"No on page 2", true, false, "&Nein", false},    {"Yes on page 2", true, false, "&Ja", true},
      {"Escape, then No", false, true, "&Nein", false}, {"Escape, then Yes", true, true, "&Ja", true},
  };
  for (const TCancelCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFrmMain& form = Show();
    if (c.OnStatusPage) Click(QWizard::NextButton);
    const QStringList before = Lines();
    const std::size_t boxes = FAnswers.Boxes().size();
    FAnswers.Answer(QString::fromUtf8(c.Answer));
    if (c.ByEscape)
      PressEscape();
    else
      Click(QWizard::CancelButton);

    ASSERT_EQ(FAnswers.Boxes().size(), boxes + 1);
    const TSeenBox& box = FAnswers.Boxes().back();
    EXPECT_EQ(box.Title, QStringLiteral("Informationen"));
    EXPECT_EQ(box.Text, QStringLiteral("Möchten Sie den Assistenten wirklich beenden?"));
    EXPECT_EQ(box.Icon, QMessageBox::Information);
    EXPECT_EQ(box.Buttons, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
    EXPECT_EQ(box.DefaultButton, QStringLiteral("&Ja"));
    EXPECT_EQ(form.isVisible(), !c.Closes);
    EXPECT_EQ(form.currentPage(), c.OnStatusPage ? form.dxStatus : form.dxWillkommen);
    EXPECT_EQ(Lines(), before);
  }
}

TEST_F(WizardFormTest, FinishAndTheCloseBoxCloseWithoutAQuestion) {
  for (bool onStatusPage : {false, true}) {
    for (bool byCloseBox : {false, true}) {
      SCOPED_TRACE(std::string(onStatusPage ? "page 2, " : "page 1, ") +
                   (byCloseBox ? "close box" : "Finish"));
      TFrmMain& form = Show();
      if (onStatusPage) Click(QWizard::NextButton);
      if (byCloseBox)
        form.close();
      else
        Click(QWizard::FinishButton);
      EXPECT_FALSE(form.isVisible());
    }
  }
  EXPECT_TRUE(FAnswers.Boxes().empty());
}

// A close through the close box, Escape and Cancel while the run is going on.
TEST_F(WizardFormTest, DuringARunOnlyTheCloseBoxCountsAndOnlyAfterTheRun) {
  TFrmMain& form = Show();
  struct THidden {
    QStringList Lines;
    TButtons Buttons;
  };
  std::optional<THidden> hidden;
  bool stillVisibleInRun = false;
  bool tried = false;
  QObject::connect(form.cxmStatus, &QPlainTextEdit::textChanged, [&] {
    if (tried) return;
    tried = true;
    form.close();
    PressEscape();
    form.reject();
    stillVisibleInRun = form.isVisible();
  });
  class THideWatch : public QObject {
   public:
    std::function<void()> OnHide;
    bool eventFilter(QObject*, QEvent* AEvent) override {
      if (AEvent->type() == QEvent::Hide) OnHide();
      return false;
    }
  } watch;
  watch.OnHide = [&] { hidden = THidden{Lines(), Buttons()}; };
  form.installEventFilter(&watch);

  Click(QWizard::NextButton);
  form.removeEventFilter(&watch);

  EXPECT_TRUE(tried);
  EXPECT_TRUE(stillVisibleInRun);
  EXPECT_FALSE(form.isVisible()) << "the close box takes effect after the run";
  ASSERT_TRUE(hidden.has_value());
  EXPECT_EQ(hidden->Lines, kNoDatabasesLines) << "the verdict was written before the window closed";
  EXPECT_TRUE(hidden->Buttons.Back && hidden->Buttons.Cancel && hidden->Buttons.Finish &&
              hidden->Buttons.Custom);
  EXPECT_TRUE(FAnswers.Boxes().empty()) << "neither Escape nor Cancel asked during the run";
}

TEST_F(WizardFormTest, FolderPickerHandsTheChosenFolderToTheEngineUnchanged) {
  const std::string first = FInstallation.Root + "/Sicherung März";
  const std::string second = FInstallation.Root + "/zweite Sicherung";
  std::filesystem::create_directories(first);
  std::filesystem::create_directories(second);
  TFrmMain& form = Show();
  TBackupHelper* engine = TFrmMainTestAccess::Engine(form);
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->GetBackupPath(), FInstallation.DataFolder + "V5_Backup");

  FAnswers.PickFolder(QString::fromStdString(first));
  Click(QWizard::CustomButton1);
  ASSERT_EQ(FAnswers.PickedFolders.size(), 1);
  EXPECT_EQ(FAnswers.PickedFolders.back().toStdString(), first);
  EXPECT_EQ(engine->GetBackupPath(), first);

  FAnswers.PickFolder(QString());  // cancelled: the folder stays
  Click(QWizard::CustomButton1);
  EXPECT_EQ(engine->GetBackupPath(), first);

  Click(QWizard::NextButton);  // the button works on page 2 too
  FAnswers.PickFolder(QString::fromStdString(second));
  Click(QWizard::CustomButton1);
  EXPECT_EQ(engine->GetBackupPath(), second);
  EXPECT_EQ(Lines(), kNoDatabasesLines) << "picking writes nothing to the memo";
}

// An alias file that cannot be read: the engine is not made when the form is shown. The wizard says so
// in the error box, a run writes why it cannot back up, and once the file can be read a later run
// makes the engine, with the folder picked meanwhile.
TEST_F(WizardFormTest, InstallationThatCannotBeReadIsReportedAndRetriedAtTheNextRun) {
  const std::string aliases = FInstallation.FirebirdFolder + "aliases.conf";
  std::filesystem::remove(aliases);
  // A file that exists but whose reading fails (tests run as root, who may read any ordinary file).
  std::filesystem::create_symlink("/proc/self/mem", aliases);
  const std::string folder = FInstallation.Root + "/gewählt";
  std::filesystem::create_directories(folder);

  FAnswers.Answer(QStringLiteral("OK"));
  TFrmMain& form = Show();
  ASSERT_EQ(FAnswers.Boxes().size(), 1u);
  EXPECT_EQ(FAnswers.Boxes().front().Title, QStringLiteral("Fehler"));
  EXPECT_TRUE(FAnswers.Boxes().front().Text.contains(QStringLiteral("aliases.conf")));
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.currentPage(), form.dxWillkommen);
  EXPECT_EQ(TFrmMainTestAccess::Engine(form), nullptr);

  FAnswers.PickFolder(QString::fromStdString(folder));
  Click(QWizard::CustomButton1);
  Click(QWizard::NextButton);
  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines.mid(0, 3),
            (QStringList{"Sichern der Datenbanken nicht erfolgreich:", "",
                         "Die Installation der Zeiterfassung konnte nicht gelesen werden:"}));
  EXPECT_EQ(lines.at(3), FAnswers.Boxes().front().Text) << "the reason, as the error box gave it";
  EXPECT_EQ(FAnswers.Boxes().size(), 1u) << "the run reports in the memo, without another box";
  EXPECT_TRUE(Buttons().Back && Buttons().Cancel && Buttons().Finish && Buttons().Custom);

  std::filesystem::remove(aliases);
  FInstallation.WriteAliases("");
  Click(QWizard::BackButton);
  Click(QWizard::NextButton);
  ASSERT_NE(TFrmMainTestAccess::Engine(form), nullptr);
  EXPECT_EQ(TFrmMainTestAccess::Engine(form)->GetBackupPath(), folder);
  EXPECT_EQ(Lines().mid(4), kNoDatabasesLines);
}

}  // namespace
