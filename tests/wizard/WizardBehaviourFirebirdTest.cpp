// Whole runs through the wizard's behaviour on a face without widgets, against a private Firebird server
// with the real gfix and gbak: the success verdict with the default and with a picked folder, and the
// engine's question asked through the face.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeWizardFace.h"
#include "FirebirdServer.h"
#include "Installation.h"
#include "Verdicts.h"
#include "foundation/UBrandingInfo.h"

namespace {

using ::testing::ElementsAreArray;

class WizardBehaviourFirebirdTest : public ::testing::Test {
 protected:
  WizardBehaviourFirebirdTest() {
    GetBrandingInfo().SetTyp(2);
    GetBrandingInfo().SetValues();
    FInstallation.SetServer("127.0.0.1:/daten/zeit.fdb", ServerPort());
  }

  TFakeForm& Show(const std::string& AAlias) {
    FInstallation.WriteAliases(AliasLine(AAlias));
    TBackupHost host = FInstallation.Host();
    host.ClientProcessName = kProgramProcessPath;
    FForm = std::make_unique<TFakeForm>(host);
    FForm->Behaviour.FormShow();
    return *FForm;
  }

  // The memo's last entries, as many as AExpected has.
  static std::vector<std::string> Tail(const std::vector<std::string>& AMemo, std::size_t ACount) {
    return {AMemo.end() - static_cast<std::ptrdiff_t>(std::min(ACount, AMemo.size())), AMemo.end()};
  }

  TTestInstallation FInstallation;
  std::unique_ptr<TFakeForm> FForm;
};

TEST_F(WizardBehaviourFirebirdTest, SuccessfulRunEndsWithTheVerdictAndTheDefaultFolder) {
  TFakeForm& form = Show("behaviour_success");
  form.Next();

  const std::vector<std::string>& memo = form.Face.Memo;
  const std::vector<std::string> verdict = SuccessVerdict(FInstallation.DataFolder + "V5_Backup");
  ASSERT_GT(memo.size(), verdict.size());
  EXPECT_EQ(Tail(memo, verdict.size()), verdict);
  EXPECT_EQ(memo[memo.size() - verdict.size() - 1], "Sicherung beendet.") << "the verdict follows at once";
  EXPECT_EQ(memo.front(), "Pfad zum Firebird-Server: " + FInstallation.FirebirdFolder);
  EXPECT_GT(form.Face.Pumps, 2) << "the engine let the window breathe through the face while tools ran";
  EXPECT_THAT(Tail(form.Face.Log, 5),
              ElementsAreArray({"pump", "Finish on", "Back on", "Cancel on", "Custom0 on"}));
  EXPECT_TRUE(std::filesystem::exists(FInstallation.DataFolder + "V5_Backup/behaviour_success.fbk"));
  EXPECT_TRUE(form.Face.Questions.empty());
}

TEST_F(WizardBehaviourFirebirdTest, PickedFolderStandsInTheNextSuccessExactlyAsPicked) {
  const std::string folder = FInstallation.Root + "/Sicherung für V5";
  std::filesystem::create_directories(folder);
  TFakeForm& form = Show("behaviour_picked");
  form.Next();
  const std::size_t firstRun = form.Face.Memo.size();

  form.Face.Folders.push_back(folder);
  form.Behaviour.dxWizardCustomButton0Click();
  form.Back();
  form.Next();

  const std::vector<std::string>& memo = form.Face.Memo;
  EXPECT_EQ(memo[firstRun - 1], "\"" + FInstallation.DataFolder + "V5_Backup\"")
      << "the first run's lines stay above the second's";
  EXPECT_EQ(Tail(memo, 9), SuccessVerdict(folder));
  EXPECT_NE(std::find(memo.begin() + static_cast<std::ptrdiff_t>(firstRun), memo.end(),
                      "Sicherungspfad für Datenbanken: " + folder),
            memo.end());
  EXPECT_TRUE(std::filesystem::exists(folder + "/behaviour_picked.fbk"));
}

TEST_F(WizardBehaviourFirebirdTest, EngineAsksThroughTheFaceWhileTheButtonsAreLocked) {
  TForeignAttachment other("behaviour_foreign");
  ASSERT_TRUE(other.Ready());
  TFakeForm& form = Show("behaviour_foreign");
  bool lockedWhileAsked = false;
  form.Face.OnAsk = [&] { lockedWhileAsked = form.Face.AllLocked(); };
  form.Face.Answers.push_back(TModalResult::mrCancel);
  form.Next();

  ASSERT_EQ(form.Face.Questions.size(), 1u);
  const TFakeWizardFace::TQuestion& question = form.Face.Questions.front();
  EXPECT_EQ(question.Text,
            "Es bestehen noch Verbindungen zur Datenbank: behaviour_foreign. Stellen Sie sicher, dass kein "
            "Zugriff mehr auf die Datenbank besteht. Fortfahren?");
  EXPECT_EQ(question.Type, TMsgDlgType::mtInformation);
  EXPECT_EQ(question.Buttons, mbYes | mbCancel);
  EXPECT_TRUE(lockedWhileAsked);
  EXPECT_EQ(Tail(form.Face.Memo, 3), (std::vector<std::string>{"Sichern der Datenbanken nicht erfolgreich:",
                                                               "", "Backup wurde abgebrochen!"}));
  EXPECT_TRUE(form.Face.AllFree());
}

}  // namespace
