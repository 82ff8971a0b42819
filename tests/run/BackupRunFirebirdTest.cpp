// Whole backup runs against a demo installation: a real private Firebird server, real init-script
// services with their daemons, the real gfix and gbak. Each case gets an installation of its own from
// a CTest fixture (see CMakeLists.txt); the questions are answered from a script.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "DemoInstallation.h"
#include "RunTestSupport.h"
#include "backup/UBackupHelper.h"
#include "foundation/Exceptions.h"
#include "foundation/UBrandingInfo.h"

namespace {

namespace fs = std::filesystem;
using namespace runtest;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr std::int32_t kStopped = 1;
constexpr std::int32_t kRunning = 4;

class BackupRunEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's start-up selects the default brand, whose registry key the installation has.
    GetBrandingInfo().SetTyp(2);
    GetBrandingInfo().SetValues();
    Demo.Apply();
    Host.Dialogs = &Dialogs;
    Host.Sleep = Clock.Sleep();
    // The server records this as our attachments' process: the program's own name.
    Host.ClientProcessName = "/opt/V4Brantmoor/V4Brantmoor";
  }

  TBackupHelper& Engine() {
    if (!FEngine) FEngine = std::make_unique<TBackupHelper>(&Memo, Host);
    return *FEngine;
  }

  // --- The memo's blocks, as the run writes them.
  void PathLines(TExpectedMemo& AMemo) const {
    AMemo.Line("Pfad zum Firebird-Server: " + Demo.FirebirdFolder())
        .Line("Sicherungspfad für Datenbanken: " + Demo.BackupFolder())
        .Line("");
  }
  // The Firebird restart and the steps of every database.
  void RestartAndSteps(TExpectedMemo& AMemo) const {
    FirebirdRestart(AMemo);
    for (const auto& alias : Demo.Aliases())
      DatabaseSteps(AMemo, Demo.FirebirdFolder() + "Bin/", "", Demo.DatabaseFile(alias),
                    Demo.BackupFile(alias));
  }

  // Every database is online, its backup restores with gbak -c, and the restored rows are the rows.
  void ExpectBackupsRestore(const std::vector<std::vector<std::string>>& ARowsBefore) {
    const auto aliases = Demo.Aliases();
    fs::create_directories(Demo.Folder() + "/restored");
    for (std::size_t i = 0; i < aliases.size(); ++i) {
      SCOPED_TRACE(aliases[i]);
      EXPECT_EQ(Demo.ShutdownMode(aliases[i]), "0");
      EXPECT_EQ(Demo.Rows(aliases[i]), ARowsBefore[i]);
      const std::string restored = Demo.Folder() + "/restored/" + aliases[i] + ".fdb";
      fs::remove(restored);
      const TProgramResult restore = Demo.Restore(Demo.BackupFile(aliases[i]), restored);
      ASSERT_EQ(restore.ExitCode, 0) << restore.Output;
      EXPECT_EQ(Demo.Rows(restored), ARowsBefore[i]);
    }
  }

  std::vector<std::vector<std::string>> RowsOfAll() const {
    std::vector<std::vector<std::string>> rows;
    for (const auto& alias : Demo.Aliases()) rows.push_back(Demo.Rows(alias));
    return rows;
  }

  void ExpectNoBackupFiles() const {
    for (const auto& alias : Demo.Aliases()) EXPECT_FALSE(fs::exists(Demo.BackupFile(alias))) << alias;
  }

  TDemoInstallation Demo;
  TMemo Memo;
  TScriptedDialogs Dialogs;
  TRecordedPauses Clock;
  TBackupHost Host;

 private:
  std::unique_ptr<TBackupHelper> FEngine;
};

TEST_F(BackupRunEndToEnd, NoForeignAttachments) {
  const auto rowsBefore = RowsOfAll();
  ASSERT_THAT(rowsBefore, Each(Not(IsEmpty())));
  ASSERT_THAT(States(kProductServices), Each(kRunning));

  EXPECT_TRUE(Engine().SaveDatabases());

  EXPECT_THAT(Engine().GetErrorMessages(), IsEmpty());
  EXPECT_THAT(Dialogs.Asked, IsEmpty());
  EXPECT_THAT(Clock.Pauses, IsEmpty());
  TExpectedMemo expected;
  PathLines(expected);
  ProductStop(expected);
  for (const auto& alias : Demo.Aliases()) Check(expected, alias);
  RestartAndSteps(expected);
  ProductStart(expected);
  expected.Line("Sicherung beendet.");
  EXPECT_EQ(expected.Mismatch(Memo.Lines), "");
  // gbak -V reports what it writes: its output reached the memo.
  EXPECT_THAT(Memo.Lines, Contains(::testing::HasSubstr("gbak:")));

  EXPECT_THAT(States(kProductServices), Each(kRunning));
  EXPECT_THAT(States(kFirebirdServices), Each(kRunning));
  ExpectBackupsRestore(rowsBefore);
}

// A foreign program on "Mobil" survives the product's stop. Yes, Yes: the delete ends it, but during
// the pause it attaches again, so the list shows it and question 1 comes back; Yes, still there, Yes:
// deleted again, nothing remains, question 1 once more, and then nothing is there any more.
TEST_F(BackupRunEndToEnd, ForeignAttachmentIsForcedClosed) {
  const auto rowsBefore = RowsOfAll();
  Clock.OnPause = [this](std::size_t APause) {
    if (APause == 1) Demo.Hold("Mobil");
  };
  Dialogs = TScriptedDialogs({TModalResult::mrYes, TModalResult::mrYes, TModalResult::mrOk,
                              TModalResult::mrYes, TModalResult::mrYes, TModalResult::mrYes});

  EXPECT_TRUE(Engine().SaveDatabases());

  EXPECT_THAT(Engine().GetErrorMessages(), IsEmpty());
  EXPECT_THAT(Clock.Pauses, ElementsAre(3000u, 3000u));
  ASSERT_EQ(Dialogs.Asked.size(), 6u);
  // The one foreign program that attached again: its address (with the client's port) and file name.
  EXPECT_THAT(Dialogs.Asked[2].Text,
              ::testing::MatchesRegex(Message3("\n\r127\\.0\\.0\\.1/[0-9]+ : isql-fb")));
  const std::vector<std::string> questions = {Question1("Mobil"), kQuestion2, "",
                                              Question1("Mobil"), kQuestion2, Question1("Mobil")};
  for (std::size_t i = 0; i < questions.size(); ++i) {
    SCOPED_TRACE(i);
    const TAskedDialog& asked = Dialogs.Asked[i];
    if (i != 2) {
      EXPECT_EQ(asked.Text, questions[i]);
    }
    if (asked.Text == kQuestion2) {
      EXPECT_EQ(asked.Type, TMsgDlgType::mtError);
      EXPECT_EQ(asked.Buttons, mbYes | mbCancel);
    } else if (i == 2) {
      EXPECT_EQ(asked.Type, TMsgDlgType::mtInformation);
      EXPECT_EQ(asked.Buttons, static_cast<TMsgDlgButtons>(mbOK));
      EXPECT_EQ(asked.Default, mbOK);
    } else {
      EXPECT_EQ(asked.Type, TMsgDlgType::mtInformation);
      EXPECT_EQ(asked.Buttons, mbYes | mbCancel);
    }
  }

  TExpectedMemo expected;
  PathLines(expected);
  ProductStop(expected);
  Check(expected, "Zeiterfassung");
  Check(expected, "Mobil");
  Check(expected, "Mobil");
  expected.Line("Offene Verbindungen werden getrennt für Datenbank: Mobil");
  Check(expected, "Mobil");
  expected.Line("Offene Verbindungen werden getrennt für Datenbank: Mobil");
  Check(expected, "Mobil");
  RestartAndSteps(expected);
  ProductStart(expected);
  expected.Line("Sicherung beendet.");
  EXPECT_EQ(expected.Mismatch(Memo.Lines), "");

  EXPECT_THAT(States(kProductServices), Each(kRunning));
  ExpectBackupsRestore(rowsBefore);
}

// Foreign programs on "Zeiterfassung" and "Archiv": Cancel on question 1 for the first, Yes and then
// Cancel on question 2 for the second. "Mobil" between them is still checked.
TEST_F(BackupRunEndToEnd, CancelledQuestionsSkipFirebirdAndDatabases) {
  const std::string serverPid = Demo.ServerPid();
  Dialogs = TScriptedDialogs({TModalResult::mrCancel, TModalResult::mrYes, TModalResult::mrCancel});

  EXPECT_FALSE(Engine().SaveDatabases());

  EXPECT_THAT(Engine().GetErrorMessages(), ElementsAre(kCancelled, kCancelled));
  ASSERT_EQ(Dialogs.Asked.size(), 3u);
  EXPECT_EQ(Dialogs.Asked[0].Text, Question1("Zeiterfassung"));
  EXPECT_EQ(Dialogs.Asked[1].Text, Question1("Archiv"));
  EXPECT_EQ(Dialogs.Asked[2].Text, kQuestion2);
  EXPECT_THAT(Clock.Pauses, IsEmpty());

  TExpectedMemo expected;
  PathLines(expected);
  ProductStop(expected);
  Check(expected, "Zeiterfassung");
  Check(expected, "Mobil");
  Check(expected, "Archiv");
  Check(expected, "Archiv");
  ProductStart(expected);
  expected.Line("Sicherung beendet.");
  EXPECT_EQ(expected.Mismatch(Memo.Lines), "");

  // The Firebird server was not restarted, no database was touched, the product runs again.
  EXPECT_EQ(Demo.ServerPid(), serverPid);
  ExpectNoBackupFiles();
  EXPECT_THAT(States(kProductServices), Each(kRunning));
  EXPECT_THAT(States(kFirebirdServices), Each(kRunning));
}

// The Firebird server service lingers in its stop and then runs on.
TEST_F(BackupRunEndToEnd, FirebirdServerDoesNotStop) {
  EXPECT_FALSE(Engine().SaveDatabases());

  EXPECT_THAT(Engine().GetErrorMessages(), IsEmpty());
  EXPECT_THAT(Dialogs.Asked, IsEmpty());
  TExpectedMemo expected;
  PathLines(expected);
  ProductStop(expected);
  for (const auto& alias : Demo.Aliases()) Check(expected, alias);
  Group(expected, false, false, {"Service gestartet", "Service beendet"});
  expected.Line("Der Firebird-Server konnte nicht beendet werden. Vorgang abgebrochen.");
  EXPECT_EQ(expected.Mismatch(Memo.Lines), "");

  // Left as it is on purpose: the product stays stopped until someone looks at the Firebird instance.
  EXPECT_THAT(States(kProductServices), Each(kStopped));
  ExpectNoBackupFiles();
}

// The third alias is unknown to the server: its check cannot connect.
TEST_F(BackupRunEndToEnd, ConnectionThatCannotBeMadeStartsTheProductAgain) {
  std::ofstream(Demo.AliasFile(), std::ios::app)
      << "Verloren=" << Demo.Data() << "Datenbanken/Verloren.fdb\n";

  EXPECT_THROW(Engine().SaveDatabases(), EDatabaseError);

  EXPECT_THAT(Engine().GetErrorMessages(), IsEmpty());
  TExpectedMemo expected;
  PathLines(expected);
  ProductStop(expected);
  for (const auto& alias : Demo.Aliases()) Check(expected, alias);
  Check(expected, "Verloren");
  ProductStart(expected);
  EXPECT_EQ(expected.Mismatch(Memo.Lines), "");
  EXPECT_THAT(States(kProductServices), Each(kRunning));
  ExpectNoBackupFiles();
}

TEST_F(BackupRunEndToEnd, EmptyAliasFileTouchesNothing) {
  std::ofstream(Demo.AliasFile(), std::ios::trunc) << "# keine Datenbanken\n[Abschnitt]\n\n";

  EXPECT_FALSE(Engine().SaveDatabases());

  EXPECT_THAT(Engine().GetErrorMessages(), ::testing::ElementsAreArray(kNoDatabasesFound));
  EXPECT_THAT(Memo.Lines, IsEmpty());
  EXPECT_THAT(Dialogs.Asked, IsEmpty());
  EXPECT_FALSE(fs::exists(Demo.BackupFolder()));
  EXPECT_THAT(States(kProductServices), Each(kRunning));
  EXPECT_THAT(States(kFirebirdServices), Each(kRunning));
}

// A backup folder whose parent is missing is not made; gbak cannot write its files, every step runs all
// the same, and the failed backups make the verdict.
TEST_F(BackupRunEndToEnd, BackupsThatCannotBeWrittenFailTheRun) {
  const std::string folder = Demo.Folder() + "/fehlt/V5_Backup";
  Engine().SetBackupPath(folder);

  EXPECT_FALSE(Engine().SaveDatabases());

  EXPECT_FALSE(fs::exists(Demo.Folder() + "/fehlt"));
  const auto& errors = Engine().GetErrorMessages();
  for (const auto& alias : Demo.Aliases()) {
    SCOPED_TRACE(alias);
    const std::string db = Demo.DatabaseFile(alias);
    EXPECT_THAT(errors, Contains(::testing::StartsWith("Backup fehlgeschlagen für Datenbank: " + db +
                                                       " (Exit-Code ")));
    EXPECT_THAT(errors, Contains("Backupdatei fehlt oder ist leer: " + folder + "/" + alias + ".fbk"));
    EXPECT_THAT(Memo.Lines, Contains("Öffne Datenbank: " + db));
    EXPECT_EQ(Demo.ShutdownMode(alias), "0");
  }
  EXPECT_EQ(Memo.Lines.back(), "Sicherung beendet.");
  EXPECT_THAT(States(kProductServices), Each(kRunning));
}

// A foreign program on "Mobil": the first run is cancelled; the program ends; the second run backs up
// and its error list holds nothing of the first's.
TEST_F(BackupRunEndToEnd, SecondRunKeepsOnlyItsOwnErrors) {
  const auto rowsBefore = RowsOfAll();
  Dialogs = TScriptedDialogs({TModalResult::mrCancel});
  EXPECT_FALSE(Engine().SaveDatabases());
  EXPECT_THAT(Engine().GetErrorMessages(), ElementsAre(kCancelled));
  const std::vector<std::string> firstMemo = Memo.Lines;

  for (const auto& holder : Demo.Holders()) Demo.Release(holder);
  EXPECT_TRUE(Engine().SaveDatabases());

  EXPECT_THAT(Engine().GetErrorMessages(), IsEmpty());
  EXPECT_EQ(&Engine().GetErrorMessages(), &Engine().GetErrorMessages());
  ASSERT_GT(Memo.Lines.size(), firstMemo.size());
  EXPECT_TRUE(std::equal(firstMemo.begin(), firstMemo.end(), Memo.Lines.begin()));
  EXPECT_EQ(std::count(Memo.Lines.begin(), Memo.Lines.end(), "Sicherung beendet."), 2);
  EXPECT_EQ(Dialogs.Asked.size(), 1u);
  ExpectBackupsRestore(rowsBefore);
}

}  // namespace
