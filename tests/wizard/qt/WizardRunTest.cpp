// Whole runs through the wizard against a private Firebird server: the success verdict with the
// default and with a picked folder, and the engine's question shown as the wizard's own message box.

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <filesystem>

#include "FirebirdServer.h"
#include "Installation.h"
#include "ModalAnswerer.h"
#include "QtTestApp.h"
#include "Verdicts.h"
#include "foundation/UBrandingInfo.h"
#include "wizard/qt/UMain.h"

namespace {

class WizardRunTest : public ::testing::Test {
 protected:
  WizardRunTest() {
    GetBrandingInfo().SetTyp(2);
    GetBrandingInfo().SetValues();
    FInstallation.SetServer("127.0.0.1:/daten/zeit.fdb", ServerPort());
  }

  void TearDown() override {
    FForm.reset();
    EXPECT_EQ(FAnswers.Unexpected(), 0) << "a modal window nobody expected";
    EXPECT_TRUE(FAnswers.AllAnswered()) << "an expected modal window never came";
  }

  void UseDatabase(const std::string& AAlias) { FInstallation.WriteAliases(AliasLine(AAlias)); }

  TFrmMain& Show() {
    // The server records this process's attachments under this path; the program knows its own by
    // its name in it.
    TBackupHost host = FInstallation.Host();
    host.ClientProcessName = kProgramProcessPath;
    FForm = std::make_unique<TFrmMain>(host);
    FAnswers.Watch(FForm.get());
    FForm->show();
    QObject::connect(FForm->cxmStatus, &QPlainTextEdit::textChanged, [this] {
      FLockedDuringRun = FLockedDuringRun && !FForm->button(QWizard::BackButton)->isEnabled() &&
                         !FForm->button(QWizard::FinishButton)->isEnabled() &&
                         !FForm->button(QWizard::CancelButton)->isEnabled() &&
                         !FForm->button(QWizard::CustomButton1)->isEnabled();
      ++FMemoChanges;
    });
    return *FForm;
  }

  QStringList Lines() const { return FForm->cxmStatus->toPlainText().split(QLatin1Char('\n')); }

  void Click(QWizard::WizardButton AWhich) { FForm->button(AWhich)->click(); }

  QApplication& FApplication = TestApplication();
  TTestInstallation FInstallation;
  TModalAnswerer FAnswers;
  std::unique_ptr<TFrmMain> FForm;
  bool FLockedDuringRun = true;
  int FMemoChanges = 0;
};

TEST_F(WizardRunTest, SuccessfulRunEndsWithTheVerdictAndTheDefaultFolder) {
  UseDatabase("wizard_success");
  TFrmMain& form = Show();
  Click(QWizard::NextButton);

  const QStringList lines = Lines();
  const QStringList verdict = QtLines(SuccessVerdict(FInstallation.DataFolder + "V5_Backup"));
  ASSERT_GT(lines.size(), verdict.size());
  EXPECT_EQ(lines.mid(lines.size() - verdict.size()), verdict);
  EXPECT_EQ(lines.at(lines.size() - verdict.size() - 1), QStringLiteral("Sicherung beendet."));
  EXPECT_EQ(lines.front(),
            QString::fromStdString("Pfad zum Firebird-Server: " + FInstallation.FirebirdFolder));
  EXPECT_GT(FMemoChanges, verdict.size()) << "the engine wrote its own lines during the run";
  EXPECT_TRUE(FLockedDuringRun);
  EXPECT_TRUE(form.button(QWizard::BackButton)->isEnabled());
  EXPECT_TRUE(form.button(QWizard::CustomButton1)->isEnabled());
}

TEST_F(WizardRunTest, PickedFolderStandsInTheNextSuccessExactlyAsPicked) {
  UseDatabase("wizard_picked");
  const std::string folder = FInstallation.Root + "/Sicherung für V5";
  std::filesystem::create_directories(folder);
  Show();
  Click(QWizard::NextButton);
  const int firstRun = Lines().size();

  FAnswers.PickFolder(QString::fromStdString(folder));
  Click(QWizard::CustomButton1);
  ASSERT_EQ(FAnswers.PickedFolders.size(), 1);
  Click(QWizard::BackButton);
  Click(QWizard::NextButton);

  const QStringList lines = Lines();
  EXPECT_EQ(lines.mid(0, firstRun).back(),
            QString::fromStdString("\"" + FInstallation.DataFolder + "V5_Backup\""))
      << "the first run's lines stay above the second's";
  EXPECT_EQ(lines.back(), QStringLiteral("\"%1\"").arg(FAnswers.PickedFolders.back()));
  EXPECT_EQ(lines.back().toStdString(), "\"" + folder + "\"");
  EXPECT_TRUE(lines.contains(QString::fromStdString("Sicherungspfad für Datenbanken: " + folder)));
  EXPECT_TRUE(FLockedDuringRun);
}

TEST_F(WizardRunTest, EngineQuestionIsTheWizardsMessageBoxAndCancelEndsUnsuccessful) {
  UseDatabase("wizard_foreign");
  TForeignAttachment other("wizard_foreign");
  ASSERT_TRUE(other.Ready());
  TFrmMain& form = Show();
  FAnswers.Answer(QStringLiteral("Abbrechen"));
  Click(QWizard::NextButton);

  ASSERT_EQ(FAnswers.Boxes().size(), 1u);
  const TSeenBox& box = FAnswers.Boxes().front();
  EXPECT_EQ(box.Title, QStringLiteral("Informationen"));
  EXPECT_EQ(box.Text,
            QStringLiteral("Es bestehen noch Verbindungen zur Datenbank: wizard_foreign. Stellen Sie "
                           "sicher, dass kein Zugriff mehr auf die Datenbank besteht. Fortfahren?"));
  EXPECT_EQ(box.DefaultButton, QStringLiteral("&Ja"));
  QStringList buttons = box.Buttons;
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("&Ja"), QStringLiteral("Abbrechen")}));
  for (int which :
       {QWizard::BackButton, QWizard::CancelButton, QWizard::FinishButton, QWizard::CustomButton1})
    EXPECT_FALSE(box.WizardButtons.at(which)) << "button " << which << " locked while the engine asks";

  const QStringList lines = Lines();
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines.mid(lines.size() - 3),
            (QStringList{"Sichern der Datenbanken nicht erfolgreich:", "", "Backup wurde abgebrochen!"}));
  EXPECT_TRUE(form.button(QWizard::BackButton)->isEnabled());
}

}  // namespace
