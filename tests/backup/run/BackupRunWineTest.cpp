// Whole backup runs on the Windows target under Wine, on the test installation of brantmoor_wine_install:
// the engine finds it through the real registry, stops and starts its five services in Wine's service
// control manager, checks the databases through its own Firebird client layer and the installation's
// fbclient.dll (loaded from the installation folder), and runs the installation's gfix.exe and gbak.exe as
// hidden child processes whose OEM console output it converts.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RunTestSupport.h"
#include "WineInstallation.h"
#include "WineRunSupport.h"
#include "backup/UBackupHelper.h"
#include "backup/UServiceFunctions.h"
#include "foundation/Exceptions.h"
#include "foundation/UBrandingInfo.h"
#include "tests/support/MonitoringSql.h"

namespace {

using namespace runtest;
using namespace wineruns;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using wineinstall::TWineInstallation;

// The program as the installed product starts it: its own attachments carry this path.
const std::string kProgram = "C:\\Programme\\FenKestrel Zeiterfassung\\V4Brantmoor.exe";

class BackupRunOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // The brand of the program: its registry key is the one the installation writes.
    GetBrandingInfo().SetTyp(2);
    GetBrandingInfo().SetValues();
    Host.Dialogs = &Dialogs;
    Host.Sleep = Clock.Sleep();
    Host.ClientProcessName = kProgram;
  }

  // The installation of this test; an earlier one of the test is removed first (they share one folder).
  void Install(const std::vector<std::string>& AOptions = {}) {
    Installation.reset();
    Installation = std::make_unique<TWineInstallation>(AOptions);
    ASSERT_TRUE(Installation->Ready()) << Installation->Setup.Output;
  }

  TBackupHelper& Engine() {
    if (!FEngine) FEngine = std::make_unique<TBackupHelper>(&Memo, Host);
    return *FEngine;
  }

  void PathLines(TExpectedMemo& AMemo) const {
    AMemo.Line("Pfad zum Firebird-Server: " + Installation->Firebird)
        .Line("Sicherungspfad für Datenbanken: " + Installation->Data + "V5_Backup")
        .Line("");
  }
  // The start of a run whose first alias had attachments that went after Yes, Yes, Yes.
  void ChecksWithOneForcedClose(TExpectedMemo& AMemo) const {
    PathLines(AMemo);
    ProductStop(AMemo);
    Check(AMemo, "Zeiterfassung");
    Check(AMemo, "Zeiterfassung");
    AMemo.Line("Offene Verbindungen werden getrennt für Datenbank: Zeiterfassung");
    Check(AMemo, "Zeiterfassung");
    Check(AMemo, "Mobil");
    Check(AMemo, "Archiv");
  }
  // Everything after the connection checks of a run that goes through.
  void FromFirebirdRestartToTheEnd(TExpectedMemo& AMemo) const {
    FirebirdRestart(AMemo);
    for (const std::string& alias : kAliases)
      DatabaseSteps(AMemo, Installation->Bin, ".exe", Installation->Entry(alias),
                    Installation->BackupFile(alias));
    ProductStart(AMemo);
    AMemo.Line("Sicherung beendet.");
  }

  std::unique_ptr<TWineInstallation> Installation;
  TMemo Memo;
  TScriptedDialogs Dialogs;
  TRecordedPauses Clock;
  TBackupHost Host;

 private:
  std::unique_ptr<TBackupHelper> FEngine;
};

TEST_F(BackupRunOnWindows, WholeRunWithoutForeignAttachments) {
  Install();
  EXPECT_TRUE(Engine().SaveDatabases());

  EXPECT_THAT(Engine().GetErrorMessages(), IsEmpty());
  EXPECT_THAT(Dialogs.Asked, IsEmpty());
  TExpectedMemo expected;
  PathLines(expected);
  ProductStop(expected);
  for (const std::string& alias : kAliases) Check(expected, alias);
  FromFirebirdRestartToTheEnd(expected);
  EXPECT_EQ(expected.Mismatch(Memo.Lines), "");
  // gbak's OEM console output reached the memo converted, umlauts of its texts and of the path included.
  EXPECT_THAT(Memo.Lines, Contains(HasSubstr("gbak: Datensätze geschrieben: 25")));
  EXPECT_THAT(Memo.Lines, Contains(HasSubstr("gbak: Datensätze geschrieben: 1840")));
  EXPECT_THAT(Memo.Lines, Contains(HasSubstr("gbak:Datenbank " + Installation->Entry("Archiv") +
                                             " für die Sicherung bereit")));

  // The tools got their arguments as the command lines show them: blanks, umlauts and all.
  const std::string account = "|-user|SYSDBA|-password|plumbcart";
  std::vector<std::string> calls;
  for (const std::string& alias : kAliases) {
    const std::string db = Installation->Entry(alias);
    calls.push_back("gfix|-shut|-force|0|" + db + account);
    calls.push_back("gfix|-v|-full|" + db + account);
    calls.push_back("gfix|-mend|-full|" + db + account);
    calls.push_back("gbak|-B|-V|-IG|-Garbage|-limbo|" + db + "|" + Installation->BackupFile(alias) + account);
    calls.push_back("gfix|-online|" + db + account);
  }
  EXPECT_THAT(Installation->ToolsLog(), ElementsAreArray(calls));
  ExpectEveryDatabaseBackedUpAndOnline(*Installation);

  // One attach per check, as the program reports itself, each counted once and detached again.
  std::vector<std::string> expectedLog;
  for (const std::string& line : Installation->ServerLog()) {
    const std::vector<std::string> fields = standin::SplitFields(line, '|');
    if (fields[0] != "attach") continue;
    expectedLog.push_back(line);
    expectedLog.push_back("sql|" + fields[1] + "|" + monitoringsql::kCount);
    expectedLog.push_back("detach|" + fields[1]);
  }
  EXPECT_THAT(Installation->ServerLog(), ElementsAreArray(expectedLog));
  ASSERT_EQ(expectedLog.size(), 3 * kAliases.size());
  for (std::size_t i = 0; i < kAliases.size(); ++i)
    EXPECT_THAT(expectedLog[3 * i],
                ::testing::EndsWith("|localhost/3051:" + kAliases[i] + "|SYSDBA|plumbcart|" + kProgram));

  // The product stopped, the Firebird instance restarted, the product started, each in its order.
  EXPECT_THAT(Installation->ServicesLog(), ElementsAreArray(WholeRunEvents()));
  EXPECT_THAT(States(kProductServices), Each(kRunning));
  EXPECT_THAT(States(kFirebirdServices), Each(kRunning));
}

// Foreign attachments of the administrator: Yes, still there, Yes: the delete ends them, also another
// account's, and spares what has no process; after the pause nothing is listed, question 1 comes again,
// Yes, and the check finds none. The run goes on.
TEST_F(BackupRunOnWindows, ForeignAttachmentsAreForcedClosed) {
  Install({"--foreign", "Zeiterfassung", "--foreign",
           "Zeiterfassung=PLANUNG|10.0.0.8/5000|D:\\Planung\\Planer.exe", "--foreign",
           "Zeiterfassung=SYSDBA|10.0.0.9/6000|<null>"});
  Dialogs = TScriptedDialogs({TModalResult::mrYes, TModalResult::mrYes, TModalResult::mrYes});

  EXPECT_TRUE(Engine().SaveDatabases());

  EXPECT_THAT(Engine().GetErrorMessages(), IsEmpty());
  ASSERT_EQ(Dialogs.Asked.size(), 3u);
  EXPECT_EQ(Dialogs.Asked[0].Text, Question1("Zeiterfassung"));
  EXPECT_EQ(Dialogs.Asked[1].Text, kQuestion2);
  EXPECT_EQ(Dialogs.Asked[2].Text, Question1("Zeiterfassung"));
  EXPECT_THAT(Clock.Pauses, ElementsAre(3000u));
  EXPECT_THAT(Installation->Attachments("Zeiterfassung"), ElementsAre("SYSDBA|10.0.0.9/6000|<null>"));
  EXPECT_THAT(Installation->Statements("Zeiterfassung"),
              ElementsAre(monitoringsql::kCount, monitoringsql::kCount, monitoringsql::kCount,
                          monitoringsql::kDelete, monitoringsql::kList, monitoringsql::kCount));

  TExpectedMemo expected;
  ChecksWithOneForcedClose(expected);
  FromFirebirdRestartToTheEnd(expected);
  EXPECT_EQ(expected.Mismatch(Memo.Lines), "");
  EXPECT_THAT(States(kProductServices), Each(kRunning));
}

// "Zeiterfassung": Yes, still there, Yes: deleted, pause, nothing left, question 1 again, Yes, gone.
// "Mobil": Cancel. No Firebird restart, no tool, the product runs again.
TEST_F(BackupRunOnWindows, QuestionsAndACancel) {
  Install({"--foreign", "Zeiterfassung", "--foreign", "Zeiterfassung", "--foreign", "Mobil"});
  Dialogs = TScriptedDialogs(
      {TModalResult::mrYes, TModalResult::mrYes, TModalResult::mrYes, TModalResult::mrCancel});

  EXPECT_FALSE(Engine().SaveDatabases());

  EXPECT_THAT(Engine().GetErrorMessages(), ElementsAre(kCancelled));
  ASSERT_EQ(Dialogs.Asked.size(), 4u);
  EXPECT_EQ(Dialogs.Asked[0].Text, Question1("Zeiterfassung"));
  EXPECT_EQ(Dialogs.Asked[1].Text, kQuestion2);
  EXPECT_EQ(Dialogs.Asked[2].Text, Question1("Zeiterfassung"));
  EXPECT_EQ(Dialogs.Asked[3].Text, Question1("Mobil"));
  EXPECT_THAT(Clock.Pauses, ElementsAre(3000u));
  EXPECT_THAT(Installation->Attachments("Zeiterfassung"), IsEmpty());
  EXPECT_THAT(Installation->Attachments("Mobil"), ::testing::SizeIs(1));

  TExpectedMemo expected;
  ChecksWithOneForcedClose(expected);
  ProductStart(expected);
  expected.Line("Sicherung beendet.");
  EXPECT_EQ(expected.Mismatch(Memo.Lines), "");
  EXPECT_THAT(Installation->ToolsLog(), IsEmpty());
  EXPECT_THAT(
      Installation->ServicesLog(),
      ElementsAreArray(Joined({Events("stop", kProductServices), Events("start", kProductServices)})));
  EXPECT_THAT(States(kProductServices), Each(kRunning));
}

// A program that attaches again during the pause: message 3 lists it, then question 1 comes again.
TEST_F(BackupRunOnWindows, RemainingAttachmentIsListed) {
  Install({"--foreign", "Mobil"});
  Clock.OnPause = [this](std::size_t APause) {
    if (APause == 1)
      standin::AddAttachment(
          Installation->State, "Mobil",
          *standin::ParseAttachmentLine("SYSDBA|10.0.0.7/4711|C:\\Programme\\Fremd\\Fremd.exe"));
  };
  Dialogs = TScriptedDialogs(
      {TModalResult::mrYes, TModalResult::mrYes, TModalResult::mrOk, TModalResult::mrCancel});

  EXPECT_FALSE(Engine().SaveDatabases());

  ASSERT_EQ(Dialogs.Asked.size(), 4u);
  EXPECT_EQ(Dialogs.Asked[2].Text, Message3("\n\r10.0.0.7/4711 : Fremd.exe"));
  EXPECT_EQ(Dialogs.Asked[2].Type, TMsgDlgType::mtInformation);
  EXPECT_EQ(Dialogs.Asked[2].Buttons, static_cast<TMsgDlgButtons>(mbOK));
  EXPECT_EQ(Dialogs.Asked[2].Default, mbOK);
  EXPECT_EQ(Dialogs.Asked[3].Text, Question1("Mobil"));
  EXPECT_THAT(Engine().GetErrorMessages(), ElementsAre(kCancelled));
}

// A connection the server refuses ends the run with Firebird's reason; the product runs again and the
// Firebird instance was never touched.
TEST_F(BackupRunOnWindows, ConnectionThatCannotBeMadeStartsTheProductAgain) {
  struct TCase {
    std::vector<std::string> Options;
    std::vector<std::string> Checked;
    std::string Reason;
  };
  const std::vector<TCase> cases = {
      {{"--missing-database", "Mobil"},
       {"Zeiterfassung", "Mobil"},
       "I/O error during \"CreateFile (open)\" operation for file \""},
      {{"--password", "anders"}, {"Zeiterfassung"}, "Your user name and password are not defined."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Options[0]);
    Memo.Lines.clear();
    ASSERT_NO_FATAL_FAILURE(Install(c.Options));
    TBackupHelper engine(&Memo, Host);

    try {
      engine.SaveDatabases();
      ADD_FAILURE() << "the run went through";
    } catch (const EDatabaseError& error) {
      EXPECT_THAT(error.what(), HasSubstr(" fehlgeschlagen: " + c.Reason));
    }

    TExpectedMemo expected;
    PathLines(expected);
    ProductStop(expected);
    for (const std::string& alias : c.Checked) Check(expected, alias);
    ProductStart(expected);
    EXPECT_EQ(expected.Mismatch(Memo.Lines), "");
    EXPECT_THAT(
        Installation->ServicesLog(),
        ElementsAreArray(Joined({Events("stop", kProductServices), Events("start", kProductServices)})));
    EXPECT_THAT(States(kFirebirdServices), Each(kRunning));
  }
}

// A client library of the wrong kind in the installation folder (a DLL of the other architecture, a file
// that is no DLL) ends the run as a connection that cannot be made: the message names the library and
// Windows' reason, the product runs again, no database was shut down.
TEST_F(BackupRunOnWindows, ClientLibraryOfTheWrongKindEndsTheRunAsAFailedConnect) {
  const std::vector<std::string> files = {wineinstall::OtherArchitectureDll(), ""};
  for (const std::string& file : files) {
    SCOPED_TRACE(file.empty() ? "no DLL" : file);
    Memo.Lines.clear();
    ASSERT_NO_FATAL_FAILURE(Install());
    const std::string library = Installation->Program + "fbclient.dll";
    if (file.empty()) {
      ASSERT_TRUE(standin::WriteFileBytes(library, "Dies ist keine Bibliothek.\r\n"));
    } else {
      ASSERT_TRUE(Installation->ReplaceClientLibrary(file));
    }
    TBackupHelper engine(&Memo, Host);

    try {
      engine.SaveDatabases();
      ADD_FAILURE() << "the run went through";
    } catch (const EDatabaseError& error) {
      EXPECT_EQ(
          std::string(error.what()),
          "Verbindung zur Datenbank Zeiterfassung auf localhost:3051 fehlgeschlagen: Die Client-Bibliothek " +
              library + " konnte nicht geladen werden: " + wineinstall::BadExeFormatReason(library));
      EXPECT_THAT(error.what(),
                  HasSubstr("Fehlerhaftes EXE-Format für " + library));  // Windows' words, in German
    }

    TExpectedMemo expected;
    PathLines(expected);
    ProductStop(expected);
    Check(expected, "Zeiterfassung");
    ProductStart(expected);
    EXPECT_EQ(expected.Mismatch(Memo.Lines), "");
    EXPECT_THAT(Installation->ServerLog(), IsEmpty());
    EXPECT_THAT(Installation->ToolsLog(), IsEmpty());
    for (const std::string& alias : kAliases) EXPECT_EQ(Installation->ShutdownMode(alias), 0) << alias;
    EXPECT_THAT(States(kProductServices), Each(kRunning));
    EXPECT_THAT(States(kFirebirdServices), Each(kRunning));
  }
}

// A tool step that fails shows Firebird's words in the memo and makes the verdict a failure; the other
// databases are backed up all the same.
TEST_F(BackupRunOnWindows, FailingToolsReachTheMemoAndTheErrorList) {
  struct TCase {
    std::string Fail;
    std::string MemoText;
    std::function<std::vector<std::string>()> Errors;
    std::string ShutDownAlias;  // stays shut down
  };
  const std::vector<TCase> cases = {
      {"backup=Mobil.fdb", "gbak: ERROR:I/O error during \"CreateFile (create)\" operation for file \"",
       [this] {
         return std::vector<std::string>{
             "Backup fehlgeschlagen für Datenbank: " + Installation->Entry("Mobil") + " (Exit-Code 1)",
             "Backupdatei fehlt oder ist leer: " + Installation->BackupFile("Mobil")};
       },
       ""},
      {"online=Mobil.fdb", "lock time-out on wait transaction\r\n-object ",
       [this] {
         return std::vector<std::string>{"Datenbank konnte nicht wieder geöffnet werden: " +
                                         Installation->Entry("Mobil") + " (Exit-Code 1)"};
       },
       "Mobil"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fail);
    Memo.Lines.clear();
    ASSERT_NO_FATAL_FAILURE(Install({"--fail", c.Fail}));
    TBackupHelper engine(&Memo, Host);

    EXPECT_FALSE(engine.SaveDatabases());

    EXPECT_THAT(engine.GetErrorMessages(), ElementsAreArray(c.Errors()));
    EXPECT_THAT(Memo.Lines, Contains(HasSubstr(c.MemoText)));
    for (const char* alias : {"Zeiterfassung", "Archiv"})
      EXPECT_TRUE(standin::FileExists(Installation->BackupFile(alias)));
    for (const std::string& alias : kAliases)
      EXPECT_EQ(Installation->ShutdownMode(alias), alias == c.ShutDownAlias ? 1 : 0) << alias;
    EXPECT_THAT(States(kProductServices), Each(kRunning));
  }
}

// The first run backs up every database; in the second, gbak writes half of Mobil's backup and fails as
// on a full disk. Mobil's backup of the first run is still there, byte for byte, and nothing beside it.
TEST_F(BackupRunOnWindows, BackupOfAnEarlierRunSurvivesATornOne) {
  Install();
  ASSERT_TRUE(Engine().SaveDatabases()) << ::testing::PrintToString(Engine().GetErrorMessages());
  const std::string backup = Installation->BackupFile("Mobil");
  const std::optional<std::string> firstBackup = standin::ReadFileBytes(backup);
  ASSERT_TRUE(firstBackup && !firstBackup->empty());
  ASSERT_TRUE(standin::WriteFileBytes(Installation->State + "tools.fail", "backup-partial Mobil.fdb\r\n"));
  Memo.Lines.clear();

  EXPECT_FALSE(Engine().SaveDatabases());

  EXPECT_THAT(
      Engine().GetErrorMessages(),
      ElementsAre("Backup fehlgeschlagen für Datenbank: " + Installation->Entry("Mobil") + " (Exit-Code 1)"));
  EXPECT_THAT(Memo.Lines, Contains(HasSubstr("Error while trying to write to file")));
  EXPECT_EQ(standin::ReadFileBytes(backup), firstBackup);
  EXPECT_FALSE(standin::FileExists(backup + ".alt"));
  ExpectEveryDatabaseBackedUpAndOnline(*Installation);
  EXPECT_THAT(States(kProductServices), Each(kRunning));
}

// A Firebird server that does not stop: the run ends there, unsuccessful, and leaves the product stopped.
TEST_F(BackupRunOnWindows, FirebirdServerDoesNotStop) {
  Install({"--firebird-stop-fails"});

  EXPECT_FALSE(Engine().SaveDatabases());

  EXPECT_THAT(Engine().GetErrorMessages(), IsEmpty());
  TExpectedMemo expected;
  PathLines(expected);
  ProductStop(expected);
  for (const std::string& alias : kAliases) Check(expected, alias);
  Group(expected, false, false, {"Service gestartet", "Service beendet"});
  expected.Line("Der Firebird-Server konnte nicht beendet werden. Vorgang abgebrochen.");
  EXPECT_EQ(expected.Mismatch(Memo.Lines), "");
  EXPECT_THAT(Installation->ToolsLog(), IsEmpty());
  EXPECT_THAT(
      Installation->ServicesLog(),
      ElementsAreArray(Joined({Events("stop", kProductServices), Events("stop", {kFirebirdGuardian})})));
  EXPECT_THAT(States(kProductServices), Each(kStopped));
  EXPECT_EQ(QueryServiceState("", kFirebirdServer), kRunning);
}

// Without an alias file there is nothing to back up: the four lines, and nothing touched.
TEST_F(BackupRunOnWindows, NoAliasFileTouchesNothing) {
  Install({"--no-aliases"});

  EXPECT_FALSE(Engine().SaveDatabases());

  EXPECT_THAT(Engine().GetErrorMessages(), ::testing::ElementsAreArray(kNoDatabasesFound));
  EXPECT_THAT(Memo.Lines, IsEmpty());
  EXPECT_THAT(Installation->ServicesLog(), IsEmpty());
  EXPECT_THAT(Installation->ServerLog(), IsEmpty());
  EXPECT_THAT(States(kProductServices), Each(kRunning));
}

}  // namespace
