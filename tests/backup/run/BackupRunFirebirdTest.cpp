// Whole backup runs against a demo installation: a real private Firebird server, real init-script
// services with their daemons, the real gfix and gbak. Each case gets an installation of its own from
// a CTest fixture (see CMakeLists.txt); the questions are answered from a script.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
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

// A tmpfs of its own at a folder, unmounted when it goes.
class TSmallFileSystem {
 public:
  TSmallFileSystem(const std::string& AFolder, std::size_t ABytes) : FFolder(AFolder) {
    fs::create_directories(AFolder);
    const std::string options = "size=" + std::to_string(ABytes);
    if (::mount("tmpfs", AFolder.c_str(), "tmpfs", 0, options.c_str()) == 0)
      FMounted = true;
    else
      FError = std::strerror(errno);
  }
  ~TSmallFileSystem() {
    if (FMounted) ::umount2(FFolder.c_str(), 0);
  }
  TSmallFileSystem(const TSmallFileSystem&) = delete;
  TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;

  bool Mounted() const { return FMounted; }
  const std::string& Error() const { return FError; }

  // One file takes the room until only AFreeBytes are left; with 0 it writes until nothing is left.
  void FillLeaving(std::uintmax_t AFreeBytes) const {
    const std::uintmax_t available = fs::space(FFolder).available;
    std::ofstream file(FFolder + "/Belegt", std::ios::binary);
    const std::string block(4096, 'x');
    std::uintmax_t written = 0;
    while ((AFreeBytes == 0 || written + block.size() + AFreeBytes <= available) &&
           file.write(block.data(), block.size()))
      written += block.size();
  }

 private:
  std::string FFolder;
  bool FMounted = false;
  std::string FError;
};

// The process's current folder for a while.
class TCurrentFolder {
 public:
  explicit TCurrentFolder(const fs::path& AFolder) : FBefore(fs::current_path()) {
    fs::current_path(AFolder);
  }
  ~TCurrentFolder() { fs::current_path(FBefore); }
  TCurrentFolder(const TCurrentFolder&) = delete;
  TCurrentFolder& operator=(const TCurrentFolder&) = delete;

 private:
  fs::path FBefore;
};

std::string Bytes(const std::string& AFile) {
  std::ifstream file(AFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> FilesIn(const std::string& AFolder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(AFolder)) names.push_back(entry.path().filename().string());
  return names;
}

class BackupRunEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program's start-up selects the default brand, whose registry key the installation has.
    GetBrandingInfo().SetTyp(2);
    GetBrandingInfo().SetValues();
    Demo.UseServices();
    Host.Registry = Demo.Registry();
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

  // The memo of a run without foreign attachments: every check, the restart, every step of every database.
  TExpectedMemo WholeRunMemo() const {
    TExpectedMemo expected;
    PathLines(expected);
    ProductStop(expected);
    for (const auto& alias : Demo.Aliases()) Check(expected, alias);
    RestartAndSteps(expected);
    ProductStart(expected);
    expected.Line("Sicherung beendet.");
    return expected;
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

  // SaveDatabases on another thread. A run that has not returned after ABound fails the test; the tools
  // it waits for (children of this process) are then ended until it returns.
  bool SaveDatabasesWithin(std::chrono::seconds ABound) {
    std::packaged_task<bool()> task([this] { return Engine().SaveDatabases(); });
    std::future<bool> verdict = task.get_future();
    std::thread run(std::move(task));
    if (verdict.wait_for(ABound) != std::future_status::ready) {
      ADD_FAILURE() << "the run did not return within " << ABound.count() << " s; its tools are ended";
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
      while (verdict.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
        for (const char* tool : {"gbak", "gfix"})
          for (const pid_t pid : ChildrenNamed(::getpid(), tool)) ::kill(pid, SIGKILL);
        if (std::chrono::steady_clock::now() > giveUp) {
          std::fprintf(stderr, "the run does not return even with its tools ended\n");
          std::_Exit(1);
        }
      }
    }
    run.join();
    return verdict.get();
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
  EXPECT_EQ(WholeRunMemo().Mismatch(Memo.Lines), "");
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

// The backup folder fills up while gbak writes: gbak asks for its next volume, gets no answer, and the
// failed backup fails the run. Nothing waits for ever, nothing lands in the current folder, and every
// database and service runs again afterwards.
TEST_F(BackupRunEndToEnd, BackupFolderThatFillsUpFailsTheRun) {
  struct TCase {
    const char* Name;
    std::uintmax_t FreeBytes;  // 0: full
  };
  // Each backup needs about 2 MB; the folder has 1 MB.
  const std::vector<TCase> cases = {{"nearly full", 256 * 1024}, {"full", 0}};
  const std::string folder = Demo.Folder() + "/Sicherung";
  const std::string scratch = Demo.Folder() + "/Arbeitsordner";
  fs::create_directories(scratch);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSmallFileSystem backupFileSystem(folder, 1024 * 1024);
    if (!backupFileSystem.Mounted())
      GTEST_SKIP() << "no tmpfs can be mounted here (" << backupFileSystem.Error()
                   << "); this case needs root with the right to mount";
    backupFileSystem.FillLeaving(c.FreeBytes);
    ASSERT_LT(fs::space(folder).available, c.FreeBytes + 8192);
    Engine().SetBackupPath(folder);
    Memo.Lines.clear();

    bool verdict = true;
    {
      const TCurrentFolder inScratch(scratch);
      verdict = SaveDatabasesWithin(std::chrono::seconds(240));
    }

    EXPECT_FALSE(verdict);
    for (const auto& alias : Demo.Aliases()) {
      SCOPED_TRACE(alias);
      EXPECT_THAT(Engine().GetErrorMessages(),
                  Contains(::testing::StartsWith(
                      "Backup fehlgeschlagen für Datenbank: " + Demo.DatabaseFile(alias) + " (Exit-Code ")));
      EXPECT_EQ(Demo.ShutdownMode(alias), "0");
    }
    ASSERT_FALSE(Memo.Lines.empty());
    EXPECT_EQ(Memo.Lines.back(), "Sicherung beendet.");
    EXPECT_THAT(States(kProductServices), Each(kRunning));
    EXPECT_THAT(States(kFirebirdServices), Each(kRunning));
    EXPECT_THAT(FilesIn(scratch), IsEmpty());
  }
}

// A first run backs up; the database grows until its backup no longer fits the backup folder's file
// system; the second run fails. The first run's backup is still there, byte for byte, and nothing else.
TEST_F(BackupRunEndToEnd, BackupOfAnEarlierRunSurvivesARunThatFails) {
  const std::string folder = Demo.Folder() + "/Sicherung";
  const std::string scratch = Demo.Folder() + "/Arbeitsordner";
  fs::create_directories(scratch);
  // The first backup takes about 1 MB, the second about 4 MB.
  const TSmallFileSystem backupFileSystem(folder, 3 * 1024 * 1024);
  if (!backupFileSystem.Mounted())
    GTEST_SKIP() << "no tmpfs can be mounted here (" << backupFileSystem.Error()
                 << "); this case needs root with the right to mount";
  Engine().SetBackupPath(folder);
  const std::string backup = folder + "/Zeiterfassung.fbk";
  ASSERT_TRUE(Engine().SaveDatabases()) << ::testing::PrintToString(Engine().GetErrorMessages());
  const std::string firstBackup = Bytes(backup);
  ASSERT_GT(firstBackup.size(), 512u * 1024);

  Demo.Connect("Zeiterfassung")
      ->ExecSQL(
          "EXECUTE BLOCK AS DECLARE I INTEGER = 100000; BEGIN WHILE (I < 100700) DO BEGIN "
          "INSERT INTO FILLER VALUES (:I, LPAD('', 4000, UUID_TO_CHAR(GEN_UUID()))); I = I + 1; END END");
  Memo.Lines.clear();
  bool verdict = true;
  {
    const TCurrentFolder inScratch(scratch);
    verdict = SaveDatabasesWithin(std::chrono::seconds(240));
  }

  EXPECT_FALSE(verdict);
  EXPECT_THAT(Engine().GetErrorMessages(),
              Contains(::testing::StartsWith("Backup fehlgeschlagen für Datenbank: " +
                                             Demo.DatabaseFile("Zeiterfassung") + " (Exit-Code ")));
  EXPECT_THAT(Engine().GetErrorMessages(), Each(Not(::testing::HasSubstr("Vorheriges Backup"))));
  EXPECT_THAT(FilesIn(folder), ElementsAre("Zeiterfassung.fbk"));
  EXPECT_TRUE(Bytes(backup) == firstBackup) << "the first run's backup changed";
  EXPECT_EQ(Demo.ShutdownMode("Zeiterfassung"), "0");
  EXPECT_THAT(States(kProductServices), Each(kRunning));
  EXPECT_THAT(FilesIn(scratch), IsEmpty());
}

// The program is killed while gbak runs. gbak's output then has no reader: its next write ends it, so it
// cannot live on holding the database shut down. The run's tool output is longer than a pipe holds (many
// tables), so a gbak that kept a reader of its own would wait in a write for ever. The backup of an
// earlier run is still there, beside the torn one. The next run finds the database left shut down, backs
// it up, brings it online, and leaves only the new backup.
TEST_F(BackupRunEndToEnd, KilledProgramLeavesNoToolBehind) {
  const auto rowsBefore = RowsOfAll();
  ASSERT_TRUE(Engine().SaveDatabases());
  const std::string backup = Demo.BackupFile("Zeiterfassung");
  const std::string earlierBackup = Bytes(backup);
  ASSERT_FALSE(earlierBackup.empty());
  const std::string log = Demo.Folder() + "/driver.log";
  const pid_t driver = SpawnProgram({BRANTMOOR_RUN_DRIVER}, log);
  ASSERT_GT(driver, 0);
  pid_t gbak = 0;
  unsigned long long gbakStart = 0;
  bool driverReaped = false;
  // The interrupted run leaves its database shut down by design: online again for the fixture's removal.
  struct TCleanup {
    std::function<void()> Action;
    ~TCleanup() { Action(); }
  } cleanup{[&] {
    if (!driverReaped) {
      ::kill(driver, SIGKILL);
      ::waitpid(driver, nullptr, 0);
    }
    if (gbak != 0 && !HasEnded(gbak, gbakStart)) {
      ::kill(gbak, SIGKILL);
      while (!HasEnded(gbak, gbakStart)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (const auto& alias : Demo.Aliases()) {
      if (Demo.ShutdownMode(alias) == "0") continue;
      const TProgramResult online = Demo.BringOnline(alias);
      EXPECT_EQ(online.ExitCode, 0) << online.Output;
    }
  }};
  auto driverLog = [&] {
    std::ifstream file(log);
    return std::string(std::istreambuf_iterator<char>(file), {});
  };

  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  while (gbak == 0 && std::chrono::steady_clock::now() < giveUp) {
    const std::vector<pid_t> found = ChildrenNamed(driver, "gbak");
    if (!found.empty()) {
      const auto stat = ReadProcessStat(found.front());
      if (stat) {
        gbak = found.front();
        gbakStart = stat->StartTime;
      }
      break;
    }
    if (::waitpid(driver, nullptr, WNOHANG) == driver) {
      driverReaped = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_NE(gbak, 0) << "the run did not start gbak:\n" << driverLog();

  ASSERT_EQ(::kill(driver, SIGKILL), 0);
  ::waitpid(driver, nullptr, 0);
  driverReaped = true;
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!HasEnded(gbak, gbakStart) && std::chrono::steady_clock::now() < bound)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(HasEnded(gbak, gbakStart))
      << "gbak (pid " << gbak << ") still runs 30 s after the program was killed";

  // The earlier backup waits beside the name it had, whatever gbak left under that name.
  EXPECT_TRUE(Bytes(backup + ".alt") == earlierBackup) << "the earlier backup is not beside the torn one";
  // The killed run left its database shut down and the product stopped; the next run mends both.
  for (const auto& alias : Demo.Aliases()) ASSERT_EQ(Demo.ShutdownMode(alias), "1") << alias;
  Memo.Lines.clear();
  EXPECT_TRUE(Engine().SaveDatabases());
  EXPECT_THAT(Engine().GetErrorMessages(), IsEmpty());
  EXPECT_THAT(FilesIn(Demo.BackupFolder()), ElementsAre("Zeiterfassung.fbk"));
  for (const auto& alias : Demo.Aliases()) EXPECT_EQ(Demo.ShutdownMode(alias), "0") << alias;
  EXPECT_THAT(States(kProductServices), Each(kRunning));
  ExpectBackupsRestore(rowsBefore);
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

// A run that was cut off (program killed, power cut) leaves its database in multi-user maintenance. The
// next run's gfix -shut fails on it ("Target shutdown mode is invalid"); the database is shut down all
// the same, so the run backs it up, brings it online and succeeds.
TEST_F(BackupRunEndToEnd, DatabaseLeftShutDownByAnInterruptedRun) {
  const auto rowsBefore = RowsOfAll();
  const TProgramResult shut =
      RunProgram({Demo.FirebirdFolder() + "Bin/gfix", "-shut", "-force", "0", Demo.DatabaseFile("Mobil"),
                  "-user", "SYSDBA", "-password", "plumbcart"});
  ASSERT_EQ(shut.ExitCode, 0) << shut.Output;
  ASSERT_EQ(Demo.ShutdownMode("Mobil"), "1");

  EXPECT_TRUE(Engine().SaveDatabases());

  EXPECT_THAT(Engine().GetErrorMessages(), IsEmpty());
  EXPECT_EQ(WholeRunMemo().Mismatch(Memo.Lines), "");
  EXPECT_THAT(Memo.Lines, Contains(::testing::HasSubstr("Target shutdown mode is invalid")));
  EXPECT_THAT(States(kProductServices), Each(kRunning));
  ExpectBackupsRestore(rowsBefore);
}

// The installation's gfix refuses every shut-down and the databases stay online: each gets the line of
// its failed shut-down, none the line of a failed reopening (gfix -online fails on an online database,
// which was never closed). Every other step still runs and the backups are whole.
TEST_F(BackupRunEndToEnd, ShutDownThatFailsIsReported) {
  const auto rowsBefore = RowsOfAll();

  EXPECT_FALSE(Engine().SaveDatabases());

  std::vector<std::string> errors;
  for (const auto& alias : Demo.Aliases())
    errors.push_back("Datenbank konnte nicht heruntergefahren werden: " + Demo.DatabaseFile(alias) +
                     " (Exit-Code 1)");
  EXPECT_THAT(Engine().GetErrorMessages(), ::testing::ElementsAreArray(errors));
  EXPECT_EQ(WholeRunMemo().Mismatch(Memo.Lines), "");
  EXPECT_THAT(States(kProductServices), Each(kRunning));
  ExpectBackupsRestore(rowsBefore);
}

// The services of the installation in their init scripts, as an administrator runs them.
void RunServiceScripts(const TDemoInstallation& ADemo, const std::vector<std::string>& AServices,
                       const char* AVerb) {
  for (const std::string& service : AServices) {
    const TProgramResult result = RunProgram({ADemo.Value("BRANTMOOR_INIT_DIR") + "/" + service, AVerb});
    ASSERT_EQ(result.ExitCode, 0) << service << " " << AVerb << ": " << result.Output;
  }
}

// The first data page of a table, found through its first pointer page (RDB$PAGES) and the page size;
// its first record slot is made to point beyond the page, as a torn write leaves it. The server must be
// stopped: it keeps pages in its cache.
void DamageFirstDataPage(const std::string& AFile, std::uint32_t APageSize, std::uint32_t APointerPage,
                         std::uint16_t ARelation) {
  std::fstream file(AFile, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(file) << AFile;
  auto read = [&](std::uint32_t APage) {
    std::string page(APageSize, '\0');
    file.seekg(static_cast<std::streamoff>(APage) * APageSize);
    file.read(page.data(), APageSize);
    return page;
  };
  auto number = [](const std::string& APage, std::size_t AOffset, std::size_t ASize) {
    std::uint32_t value = 0;
    for (std::size_t i = ASize; i-- > 0;) value = value << 8 | static_cast<unsigned char>(APage[AOffset + i]);
    return value;
  };
  // Both pages begin with a 16-byte header whose first byte is the page type. A pointer page (4) holds
  // its relation at 26 and its data pages from 32 on; a data page (5) its relation at 20, its number of
  // record slots at 22 and the slots (offset, length) from 24 on.
  const std::string pointerPage = read(APointerPage);
  ASSERT_EQ(pointerPage[0], 4);
  ASSERT_EQ(number(pointerPage, 26, 2), ARelation);
  const std::uint32_t dataPageNumber = number(pointerPage, 32, 4);
  const std::string dataPage = read(dataPageNumber);
  ASSERT_EQ(dataPage[0], 5);
  ASSERT_EQ(number(dataPage, 20, 2), ARelation);
  ASSERT_GT(number(dataPage, 22, 2), 1u);
  const char beyondThePage[2] = {static_cast<char>(0xF0), static_cast<char>(0xFF)};
  file.seekp(static_cast<std::streamoff>(dataPageNumber) * APageSize + 24);
  file.write(beyondThePage, 2);
  ASSERT_TRUE(file.flush());
}

// A data page of "Mobil" was damaged. gfix -v -full counts the damage in its output and ends with 0; the
// mend removes the rows it cannot repair. The run reports the database, the memo shows what gfix said,
// and every database is online and backed up.
TEST_F(BackupRunEndToEnd, DamagedDataPageIsReported) {
  const auto rowsBefore = RowsOfAll();
  std::uint32_t pageSize = 0, pointerPage = 0;
  std::uint16_t relation = 0;
  {
    auto connection = Demo.Connect("Mobil");
    auto size = connection->Open("SELECT MON$PAGE_SIZE AS S FROM MON$DATABASE");
    ASSERT_TRUE(size->Next());
    pageSize = static_cast<std::uint32_t>(std::stoul(size->FieldByName("S").value_or("0")));
    auto pages = connection->Open(
        "SELECT P.RDB$PAGE_NUMBER AS P, P.RDB$RELATION_ID AS R FROM RDB$PAGES P JOIN RDB$RELATIONS T ON "
        "T.RDB$RELATION_ID = P.RDB$RELATION_ID WHERE T.RDB$RELATION_NAME = 'ITEMS' AND P.RDB$PAGE_TYPE = 4 "
        "AND P.RDB$PAGE_SEQUENCE = 0");
    ASSERT_TRUE(pages->Next());
    pointerPage = static_cast<std::uint32_t>(std::stoul(pages->FieldByName("P").value_or("0")));
    relation = static_cast<std::uint16_t>(std::stoul(pages->FieldByName("R").value_or("0")));
  }
  ASSERT_NO_FATAL_FAILURE(RunServiceScripts(Demo, kProductServices, "stop"));
  ASSERT_NO_FATAL_FAILURE(RunServiceScripts(Demo, kFirebirdServices, "stop"));
  ASSERT_NO_FATAL_FAILURE(DamageFirstDataPage(Demo.DatabaseFile("Mobil"), pageSize, pointerPage, relation));
  ASSERT_NO_FATAL_FAILURE(RunServiceScripts(Demo, kFirebirdServices, "start"));
  ASSERT_NO_FATAL_FAILURE(RunServiceScripts(Demo, kProductServices, "start"));

  EXPECT_FALSE(Engine().SaveDatabases());

  EXPECT_THAT(Engine().GetErrorMessages(),
              ElementsAre("Validierung meldet Fehler für Datenbank: " + Demo.DatabaseFile("Mobil")));
  EXPECT_EQ(WholeRunMemo().Mismatch(Memo.Lines), "");
  EXPECT_THAT(Memo.Lines, Contains(::testing::HasSubstr("Summary of validation errors")));
  EXPECT_THAT(Memo.Lines, Contains(::testing::HasSubstr("Number of data page errors")));
  EXPECT_THAT(States(kProductServices), Each(kRunning));
  // The mend took rows out of the live database; the backup holds what is left.
  const std::vector<std::string> rowsAfter = Demo.Rows("Mobil");
  EXPECT_LT(rowsAfter.size(), rowsBefore[1].size());
  ExpectBackupsRestore({rowsBefore[0], rowsAfter});
}

// Passes everything to the real client but refuses the query of a database's shut-down state.
class TShutdownStateRefused : public IDatabaseClient {
 public:
  std::unique_ptr<IDatabaseConnection> Connect(const TConnectionSettings& ASettings) override {
    return std::make_unique<TConnection>(*this, FReal->Connect(ASettings));
  }
  int Refused = 0;

 private:
  class TConnection : public IDatabaseConnection {
   public:
    TConnection(TShutdownStateRefused& AOwner, std::unique_ptr<IDatabaseConnection> AReal)
        : FOwner(AOwner), FReal(std::move(AReal)) {}
    void ExecSQL(const std::string& ASql) override { FReal->ExecSQL(ASql); }
    std::unique_ptr<IDatabaseQuery> Open(const std::string& ASql) override {
      if (ASql == "SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE") {
        ++FOwner.Refused;
        throw EDatabaseError("Abfrage verweigert");
      }
      return FReal->Open(ASql);
    }
    void Close() override { FReal->Close(); }

   private:
    TShutdownStateRefused& FOwner;
    std::unique_ptr<IDatabaseConnection> FReal;
  };
  std::shared_ptr<IDatabaseClient> FReal = CreateFirebirdClient();
};

// The shut-down fails and the state cannot be read: the database does not count as shut down. As
// nobody knows whether it is, a failing gfix -online is reported too (here it fails because the
// database stayed online).
TEST_F(BackupRunEndToEnd, ShutDownStateThatCannotBeRead) {
  const auto rowsBefore = RowsOfAll();
  const auto client = std::make_shared<TShutdownStateRefused>();
  Host.Databases = client;

  EXPECT_FALSE(Engine().SaveDatabases());

  std::vector<std::string> errors;
  for (const auto& alias : Demo.Aliases()) {
    const std::string db = Demo.DatabaseFile(alias);
    errors.push_back("Datenbank konnte nicht heruntergefahren werden: " + db + " (Exit-Code 1)");
    errors.push_back("Datenbank konnte nicht wieder geöffnet werden: " + db + " (Exit-Code 1)");
  }
  EXPECT_THAT(Engine().GetErrorMessages(), ::testing::ElementsAreArray(errors));
  EXPECT_EQ(client->Refused, static_cast<int>(Demo.Aliases().size()));
  EXPECT_EQ(WholeRunMemo().Mismatch(Memo.Lines), "");
  ExpectBackupsRestore(rowsBefore);
}

}  // namespace
