// The wizard form's behaviour on a face without widgets and a real engine over an installation in a
// temporary folder: no databases (the engine's error lines), or an alias whose database cannot be
// reached (a failure that leaves the run), or an alias file that cannot be read.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "FakeWizardFace.h"
#include "Installation.h"
#include "Verdicts.h"
#include "foundation/UBrandingInfo.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

using Kind = TdxWizardControlButtonKind;

// The face's log of one run without databases: locked, pumped, the verdict, pumped, unlocked.
std::vector<std::string> NoDatabasesRun() {
  std::vector<std::string> inside = {"pump"};
  for (const std::string& entry : MemoLog(kNoDatabasesVerdict)) inside.push_back(entry);
  inside.push_back("pump");
  return Locked(inside);
}

std::vector<std::string> Twice(const std::vector<std::string>& ALines) {
  std::vector<std::string> both = ALines;
  both.insert(both.end(), ALines.begin(), ALines.end());
  return both;
}

class WizardBehaviourTest : public ::testing::Test {
 protected:
  WizardBehaviourTest() {
    GetBrandingInfo().SetTyp(2);
    GetBrandingInfo().SetValues();
  }

  // A fresh form, shown.
  TFakeForm& Show() {
    FForm = std::make_unique<TFakeForm>(FInstallation.Host());
    FForm->Behaviour.FormShow();
    return *FForm;
  }

  // An alias whose database cannot be reached: the connection check raises.
  void UnreachableDatabase() {
    FInstallation.WriteAliases("zeit=" + FInstallation.DataFolder + "zeit.fdb\n");
  }

  TTestInstallation FInstallation;
  std::unique_ptr<TFakeForm> FForm;
};

TEST_F(WizardBehaviourTest, EngineIsMadeOnTheFirstShowOnTheMemoAndFreedOnDestroy) {
  UnreachableDatabase();
  TFakeForm form(FInstallation.Host());
  EXPECT_EQ(form.Engine(), nullptr) << "no engine before the form is shown";

  form.Behaviour.FormShow();
  TBackupHelper* engine = form.Engine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->GetBackupPath(), FInstallation.DataFolder + "V5_Backup") << "it read the installation";

  form.Behaviour.FormShow();
  EXPECT_EQ(form.Engine(), engine) << "a later show makes no second engine";

  // Arriving on the welcome page runs nothing.
  form.Behaviour.dxWizardPageChanged();
  form.Back();
  EXPECT_THAT(form.Face.Log, IsEmpty()) << "showing writes nothing and locks nothing";

  // The engine writes into the memo: a run of its own (which fails at the connection check) shows there.
  EXPECT_THROW(engine->SaveDatabases(), std::exception);
  ASSERT_FALSE(form.Face.Memo.empty());
  EXPECT_EQ(form.Face.Memo.front(), "Pfad zum Firebird-Server: " + FInstallation.FirebirdFolder);

  const std::size_t before = form.Face.Log.size();
  form.Behaviour.FormDestroy();
  EXPECT_EQ(form.Engine(), nullptr);
  EXPECT_THAT(form.LogFrom(before), IsEmpty());
}

TEST_F(WizardBehaviourTest, EveryArrivalOnTheStatusPageRunsOnceWithTheButtonsLocked) {
  TFakeForm& form = Show();
  form.Next();
  EXPECT_EQ(form.Face.Page, TWizardPage::dxStatus);
  EXPECT_THAT(form.Face.Log, ElementsAreArray(NoDatabasesRun()));
  EXPECT_EQ(form.Face.Memo, kNoDatabasesVerdict);

  // Back runs nothing; Next again runs again, below the first run's lines.
  const std::size_t before = form.Face.Log.size();
  form.Back();
  EXPECT_THAT(form.LogFrom(before), IsEmpty());
  form.Next();
  EXPECT_THAT(form.LogFrom(before), ElementsAreArray(NoDatabasesRun()));
  EXPECT_EQ(form.Face.Memo, Twice(kNoDatabasesVerdict));
  EXPECT_TRUE(form.Face.AllFree());
}

TEST_F(WizardBehaviourTest, FailureLeavingTheRunUnlocksTheButtonsThenShowsTheErrorBox) {
  UnreachableDatabase();
  TFakeForm& form = Show();
  form.Next();

  ASSERT_EQ(form.Face.Failures.size(), 1u);
  const std::string& failure = form.Face.Failures.front();
  EXPECT_THAT(failure, Not(IsEmpty()));
  const std::vector<std::string>& log = form.Face.Log;
  ASSERT_GE(log.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 5),
            (std::vector<std::string>{"Finish off", "Back off", "Cancel off", "Custom0 off", "pump"}));
  EXPECT_EQ(
      std::vector<std::string>(log.end() - 5, log.end()),
      (std::vector<std::string>{"Finish on", "Back on", "Cancel on", "Custom0 on", "failure: " + failure}))
      << "the buttons are free again before the error box, and nothing is pumped after the failure";

  // The engine's own lines stay; no verdict follows them.
  ASSERT_FALSE(form.Face.Memo.empty());
  EXPECT_EQ(form.Face.Memo.front(), "Pfad zum Firebird-Server: " + FInstallation.FirebirdFolder);
  EXPECT_THAT(form.Face.Memo, Not(Contains("Sichern der Datenbanken nicht erfolgreich:")));
  EXPECT_THAT(form.Face.Memo, Not(Contains("Sicherung beendet.")));
  EXPECT_EQ(form.Face.Page, TWizardPage::dxStatus);
  EXPECT_FALSE(form.Face.Closed);

  // The wizard goes on: another run, another box.
  form.Back();
  form.Next();
  EXPECT_EQ(form.Face.Failures.size(), 2u);
  EXPECT_TRUE(form.Face.AllFree());
}

struct TCancelCase {
  const char* Name;
  bool OnStatusPage;
  std::optional<TModalResult> Answer;  // nothing: the dialog is closed without a button
  bool Closes;
};

TEST_F(WizardBehaviourTest, CancelAsksAndClosesOnlyOnYes) {
  const TCancelCase cases[] = {
      {"Yes on page 1", false, TModalResult::mrYes, true},
      {"No on page 1", false, TModalResult::mrNo, false},
      {"Yes on page 2", true, TModalResult::mrYes, true},
      {"No on page 2", true, TModalResult::mrNo, false},
      {"dialog closed on page 2", true, std::nullopt, false},
  };
  for (const TCancelCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeForm& form = Show();
    if (c.OnStatusPage) form.Next();
    const std::vector<std::string> memo = form.Face.Memo;
    const std::size_t before = form.Face.Log.size();
    if (c.Answer) form.Face.Answers.push_back(*c.Answer);
    form.Click(Kind::wcbkCancel);

    ASSERT_EQ(form.Face.Questions.size(), 1u);
    const TFakeWizardFace::TQuestion& question = form.Face.Questions.front();
    EXPECT_EQ(question.Text, "Möchten Sie den Assistenten wirklich beenden?");
    EXPECT_EQ(question.Type, TMsgDlgType::mtInformation);
    EXPECT_EQ(question.Buttons, mbYes | mbNo);
    EXPECT_EQ(question.Default, mbYes);
    EXPECT_EQ(form.Face.Closed, c.Closes);
    std::vector<std::string> expected = {"ask: " + question.Text};
    if (c.Closes) expected.push_back("close");
    EXPECT_THAT(form.LogFrom(before), ElementsAreArray(expected)) << "nothing else happens";
    EXPECT_EQ(form.Face.Page, c.OnStatusPage ? TWizardPage::dxStatus : TWizardPage::dxWillkommen);
    EXPECT_EQ(form.Face.Memo, memo);
  }
}

TEST_F(WizardBehaviourTest, FinishClosesWithoutAQuestionAndTheOtherButtonsDoNothing) {
  const std::pair<Kind, std::vector<std::string>> cases[] = {
      {Kind::wcbkFinish, {"close"}},
      {Kind::wcbkBack, {}},
      {Kind::wcbkNext, {}},
      {Kind::wcbkHelp, {}},
  };
  for (bool onStatusPage : {false, true}) {
    for (const auto& [kind, expected] : cases) {
      SCOPED_TRACE(std::string(onStatusPage ? "page 2, kind " : "page 1, kind ") +
                   std::to_string(static_cast<int>(kind)));
      TFakeForm& form = Show();
      form.Face.Page = onStatusPage ? TWizardPage::dxStatus : TWizardPage::dxWillkommen;
      form.Behaviour.dxWizardButtonClick(kind);  // the handler alone, without the control's action
      EXPECT_THAT(form.Face.Log, ElementsAreArray(expected));
    }
  }
}

// The close box during a run, with a run that ends with its verdict and with one that fails: the window
// closes after the run, its verdict or error box, and the unlocking. The run is known to go on until
// then (a face refuses the end of the session meanwhile).
TEST_F(WizardBehaviourTest, CloseBoxDuringARunClosesAfterTheRun) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "run fails" : "run ends with its verdict");
    if (fails) UnreachableDatabase();
    TFakeForm& form = Show();
    EXPECT_FALSE(form.Behaviour.RunGoesOn());
    std::optional<bool> closedInRun;
    bool runWentOn = false;
    form.Face.OnPump = [&] {
      runWentOn = form.Behaviour.RunGoesOn();
      if (!closedInRun) closedInRun = form.CloseBox();
    };
    form.Next();

    ASSERT_TRUE(closedInRun.has_value());
    EXPECT_FALSE(*closedInRun) << "the window stays open while the run goes on";
    EXPECT_TRUE(runWentOn) << "the last pump of the run";
    EXPECT_FALSE(form.Behaviour.RunGoesOn());
    EXPECT_TRUE(form.Face.Closed);
    const std::vector<std::string>& log = form.Face.Log;
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log.back(), "close");
    if (fails) {
      EXPECT_THAT(log[log.size() - 2], HasSubstr("failure: "));
      EXPECT_EQ(log[log.size() - 3], "Custom0 on");
    } else {
      std::vector<std::string> expected = NoDatabasesRun();
      expected.push_back("close");
      EXPECT_THAT(log, ElementsAreArray(expected)) << "verdict, unlocking, then the close";
    }
  }
  // Outside a run the close box closes at once, and a later run closes nothing.
  TFakeForm& form = Show();
  EXPECT_TRUE(form.CloseBox());
  form.Face.Closed = false;
  form.Next();
  EXPECT_FALSE(form.Face.Closed);
}

TEST_F(WizardBehaviourTest, DuringARunNeitherEscapeNorAButtonNorAnotherArrivalInterrupts) {
  TFakeForm& form = Show();
  bool tried = false;
  form.Face.OnPump = [&] {
    if (tried) return;
    tried = true;
    // Escape reaches the handler as Cancel, whatever the buttons' state.
    for (Kind kind : {Kind::wcbkCancel, Kind::wcbkFinish, Kind::wcbkBack, Kind::wcbkNext})
      form.Behaviour.dxWizardButtonClick(kind);
    form.Behaviour.dxWizardPageChanged();
  };
  form.Next();
  EXPECT_TRUE(tried);
  EXPECT_THAT(form.Face.Log, ElementsAreArray(NoDatabasesRun())) << "no question, no close, no second run";
  EXPECT_FALSE(form.Face.Closed);
}

TEST_F(WizardBehaviourTest, FolderPickerHandsTheChosenFolderToTheEngineUnchanged) {
  const std::string first = FInstallation.Root + "/Sicherung März";
  const std::string second = FInstallation.Root + "\\zweite Sicherung\\";
  TFakeForm& form = Show();
  TBackupHelper* engine = form.Engine();
  ASSERT_NE(engine, nullptr);

  form.Face.Folders.push_back(first);
  form.Behaviour.dxWizardCustomButton0Click();
  EXPECT_EQ(engine->GetBackupPath(), first);

  form.Face.Folders.push_back(std::nullopt);  // cancelled: the folder stays
  form.Behaviour.dxWizardCustomButton0Click();
  EXPECT_EQ(engine->GetBackupPath(), first);

  form.Next();  // the button works on page 2 too
  form.Face.Folders.push_back(second);
  form.Behaviour.dxWizardCustomButton0Click();
  EXPECT_EQ(engine->GetBackupPath(), second) << "not tested, not mended";
  EXPECT_EQ(form.Face.Memo, kNoDatabasesVerdict) << "picking writes nothing to the memo";
  EXPECT_EQ(std::count(form.Face.Log.begin(), form.Face.Log.end(), "pick"), 3);
  EXPECT_EQ(form.Face.Unexpected, 0);
}

// An alias file that cannot be read: the engine is not made when the form is shown. The error box says
// so, a run writes why it cannot back up, and once the file can be read a later run makes the engine,
// with the folder picked meanwhile.
TEST_F(WizardBehaviourTest, InstallationThatCannotBeReadIsReportedAndRetriedAtTheNextRun) {
  std::shared_ptr<void> unreadable = FInstallation.HoldAliasFileUnreadable();
  ASSERT_NE(unreadable, nullptr);
  const std::string folder = FInstallation.Root + "/gewählt";

  TFakeForm& form = Show();
  ASSERT_EQ(form.Face.Failures.size(), 1u);
  const std::string reason = form.Face.Failures.front();
  EXPECT_THAT(reason, HasSubstr("aliases.conf"));
  EXPECT_EQ(form.Engine(), nullptr);
  EXPECT_FALSE(form.Face.Closed);

  form.Face.Folders.push_back(folder);
  form.Behaviour.dxWizardCustomButton0Click();
  form.Next();
  EXPECT_EQ(form.Face.Memo, (std::vector<std::string>{"Sichern der Datenbanken nicht erfolgreich:", "",
                                                      "Die Installation der Zeiterfassung konnte nicht "
                                                      "gelesen werden:",
                                                      reason}));
  EXPECT_EQ(form.Face.Failures.size(), 1u) << "the run reports in the memo, without another box";
  EXPECT_TRUE(form.Face.AllFree());

  unreadable.reset();
  FInstallation.WriteAliases("");
  form.Back();
  form.Next();
  ASSERT_NE(form.Engine(), nullptr);
  EXPECT_EQ(form.Engine()->GetBackupPath(), folder);
  EXPECT_EQ(std::vector<std::string>(form.Face.Memo.begin() + 4, form.Face.Memo.end()), kNoDatabasesVerdict);
}

// A failure that leaves any handler ends in the error box with its message, and the form goes on.
TEST_F(WizardBehaviourTest, FailureLeavingAHandlerEndsInTheErrorBoxAndTheFormGoesOn) {
  const struct {
    const char* Name;
    std::function<void(TFakeForm&)> Fail;
    const char* Message;
  } cases[] = {
      {"the picker",
       [](TFakeForm& AForm) {
         AForm.Face.OnPick = [] { throw std::runtime_error("Ordnerauswahl nicht verfügbar"); };
         AForm.Behaviour.dxWizardCustomButton0Click();
         AForm.Face.OnPick = nullptr;
       },
       "Ordnerauswahl nicht verfügbar"},
      {"the Cancel question, with a failure that carries no message",
       [](TFakeForm& AForm) {
         AForm.Face.OnAsk = [] { throw 42; };
         AForm.Click(Kind::wcbkCancel);
         AForm.Face.OnAsk = nullptr;
       },
       "Unbekannter Fehler."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeForm& form = Show();
    c.Fail(form);
    EXPECT_EQ(form.Face.Failures, std::vector<std::string>{c.Message});
    EXPECT_FALSE(form.Face.Closed);
    form.Next();
    EXPECT_EQ(form.Face.Memo, kNoDatabasesVerdict) << "the form goes on";
    form.Click(Kind::wcbkFinish);
    EXPECT_TRUE(form.Face.Closed);
  }
}

}  // namespace
