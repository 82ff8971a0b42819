// The four steps with the real gfix and gbak of Firebird 3 against database files made for each test
// (local access: no server needed).

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "MaintenanceRun.h"
#include "tests/support/Memo.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

const std::string Account = " -user SYSDBA -password plumbcart";

std::string Quoted(const std::string& AText) { return "\"" + AText + "\""; }

// Runs a shell command line built from paths the test chose itself; gives its output.
std::string Capture(const std::string& ACommand) {
  std::string out;
  FILE* pipe = ::popen((ACommand + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  ::pclose(pipe);
  return out;
}

std::string ShellQuoted(const std::string& AText) {
  std::string out = "'";
  for (char c : AText) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class MaintenanceWithFirebird : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    FRoot = fs::temp_directory_path() / ("brantmoor-maintenance-" + std::to_string(random()));
    fs::remove_all(FRoot);
    fs::create_directories(FRoot / "inst" / "Firebird" / "Bin");
    fs::create_symlink("/usr/bin/gfix", FRoot / "inst" / "Firebird" / "Bin" / "gfix");
    fs::create_symlink("/usr/bin/gbak", FRoot / "inst" / "Firebird" / "Bin" / "gbak");
    fs::create_directories(FRoot / "backup");
    FFirebirdFolder = (FRoot / "inst" / "Firebird").string() + "/";
    FBackupFolder = (FRoot / "backup").string();
  }
  void TearDown() override {
    FRun.reset();
    fs::remove_all(FRoot);
  }

  // The four steps over the databases of these files, with the installation's tools; gives the error list.
  const TStringList& RunSteps(const std::vector<std::string>& AFiles) {
    FRun = std::make_unique<TMaintenanceRun>(FMemo, FFirebirdFolder, FBackupFolder, Databases(AFiles));
    FRun->RunSteps();
    return FRun->Errors();
  }

  // A database with one table T holding the numbers 1 to ARows.
  std::string CreateDatabase(const std::string& ARelativePath, int ARows) {
    const fs::path file = FRoot / ARelativePath;
    fs::create_directories(file.parent_path());
    const fs::path script = FRoot / "create.sql";
    std::ofstream sql(script);
    sql << "CREATE DATABASE '" << file.string() << "' USER 'SYSDBA' PASSWORD 'plumbcart';\n"
        << "CREATE TABLE T (ID INTEGER NOT NULL);\nCOMMIT;\n";
    for (int i = 1; i <= ARows; ++i) sql << "INSERT INTO T VALUES (" << i << ");\n";
    sql << "COMMIT;\n";
    sql.close();
    const std::string output = Capture("isql-fb -q -i " + ShellQuoted(script.string()));
    EXPECT_TRUE(fs::exists(file)) << output;
    return file.string();
  }

  // Count and sum of T, as isql prints them.
  std::string Rows(const std::string& ADatabase) {
    const fs::path script = FRoot / "query.sql";
    std::ofstream sql(script);
    sql << "SET HEADING OFF;\nSELECT COUNT(*) || ':' || SUM(ID) FROM T;\n";
    sql.close();
    std::string out = Capture("isql-fb -q -user SYSDBA -password plumbcart -i " +
                              ShellQuoted(script.string()) + " " + ShellQuoted(ADatabase));
    out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return c == ' ' || c == '\n'; }),
              out.end());
    return out;
  }

  std::string Restore(const std::string& ABackupFile, const std::string& ATarget) {
    return Capture("gbak -c " + ShellQuoted(ABackupFile) + " " + ShellQuoted(ATarget) + Account);
  }

  std::string Gfix() const { return Quoted(FFirebirdFolder + "Bin/gfix"); }
  std::string Gbak() const { return Quoted(FFirebirdFolder + "Bin/gbak"); }

  fs::path FRoot;
  std::string FFirebirdFolder;
  std::string FBackupFolder;
  TMemo FMemo;
  std::unique_ptr<TMaintenanceRun> FRun;
};

TEST_F(MaintenanceWithFirebird, MemoOfOneDatabaseAndItsBackupRestores) {
  const std::string db = CreateDatabase("data/kunde.fdb", 25);
  const std::string backup = (FRoot / "backup" / "kunde.fbk").string();
  const TStringList& errors = RunSteps({db});

  const std::vector<std::string>& m = FMemo.Lines;
  // gfix says nothing when all is well; gbak -V reports what it writes.
  const std::vector<std::string> head = {
      "Schließe Datenbank: " + db,
      Gfix() + " -shut -force 0 " + Quoted(db) + Account,
      "",
      "Reorganisiere Datenbank: " + db,
      Gfix() + " -v -full " + Quoted(db) + Account,
      "",
      Gfix() + " -mend -full " + Quoted(db) + Account,
      "",
      "Erstelle Backup für Datenbank: " + db,
      Gbak() + " -B -V -IG -Garbage -limbo " + Quoted(db) + " " + Quoted(backup) + Account,
      ""};
  const std::vector<std::string> tail = {"Öffne Datenbank: " + db,
                                         Gfix() + " -online " + Quoted(db) + Account, ""};
  ASSERT_GT(m.size(), head.size() + tail.size());
  EXPECT_THAT(std::vector<std::string>(m.begin(), m.begin() + head.size()), ElementsAreArray(head));
  EXPECT_THAT(std::vector<std::string>(m.end() - tail.size(), m.end()), ElementsAreArray(tail));
  std::string gbakOutput;
  for (auto it = m.begin() + head.size(); it != m.end() - tail.size(); ++it) {
    EXPECT_LE(it->size(), 2400u);
    gbakOutput += *it;
  }
  EXPECT_THAT(gbakOutput, HasSubstr("gbak:closing file, committing, and finishing"));
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);

  const std::string restored = (FRoot / "restored.fdb").string();
  Restore(backup, restored);
  EXPECT_EQ(Rows(restored), "25:325");
  // The database is online again: a normal attachment reads it.
  EXPECT_EQ(Rows(db), "25:325");
}

TEST_F(MaintenanceWithFirebird, PathWithBlanksAndSameFileNameInTwoFolders) {
  const std::string first = CreateDatabase("data/Mandant A/Kunden Datei.fdb", 3);
  const std::string second = CreateDatabase("data/Mandant B/Kunden Datei.fdb", 7);
  const TStringList& errors = RunSteps({first, second});
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);

  const std::string backup1 = (FRoot / "backup" / "Kunden Datei.fbk").string();
  const std::string backup2 = (FRoot / "backup" / "Kunden Datei_2.fbk").string();
  EXPECT_NE(
      std::find(FMemo.Lines.begin(), FMemo.Lines.end(),
                Gbak() + " -B -V -IG -Garbage -limbo " + Quoted(second) + " " + Quoted(backup2) + Account),
      FMemo.Lines.end());
  Restore(backup1, (FRoot / "r1.fdb").string());
  Restore(backup2, (FRoot / "r2.fdb").string());
  EXPECT_EQ(Rows((FRoot / "r1.fdb").string()), "3:6");
  EXPECT_EQ(Rows((FRoot / "r2.fdb").string()), "7:28");
}

// A name may end in backslashes here: gfix and gbak must get the path as it is, and their switches after it.
TEST_F(MaintenanceWithFirebird, PathsEndingInBackslashesReachTheToolsExactly) {
  const std::string one = CreateDatabase("data/kunde.fdb\\", 4);
  const std::string two = CreateDatabase("data/zwei\\\\", 5);
  const TStringList& errors = RunSteps({one, two});
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
  EXPECT_NE(
      std::find(FMemo.Lines.begin(), FMemo.Lines.end(), Gfix() + " -online \"" + two + "\\\\\"" + Account),
      FMemo.Lines.end());

  // The file name after the last backslash is empty: the backups are ".fbk" and "_2.fbk".
  Restore((FRoot / "backup" / ".fbk").string(), (FRoot / "r1.fdb").string());
  Restore((FRoot / "backup" / "_2.fbk").string(), (FRoot / "r2.fdb").string());
  EXPECT_EQ(Rows((FRoot / "r1.fdb").string()), "4:10");
  EXPECT_EQ(Rows((FRoot / "r2.fdb").string()), "5:15");
  EXPECT_EQ(Rows(one), "4:10");
}

TEST_F(MaintenanceWithFirebird, MissingDatabaseGivesErrorLinesAndOnlineStillRuns) {
  const std::string db = (FRoot / "data" / "fehlt.fdb").string();
  const std::string backup = (FRoot / "backup" / "fehlt.fbk").string();
  const TStringList& errors = RunSteps({db});
  // No server here to tell the database's state: it does not count as shut down, and the failed
  // reopening is reported as well.
  EXPECT_THAT(errors, ElementsAre("Datenbank konnte nicht heruntergefahren werden: " + db + " (Exit-Code 1)",
                                  "Backup fehlgeschlagen für Datenbank: " + db + " (Exit-Code 1)",
                                  "Backupdatei fehlt oder ist leer: " + backup,
                                  "Datenbank konnte nicht wieder geöffnet werden: " + db + " (Exit-Code 1)"));
  const auto online = std::find(FMemo.Lines.begin(), FMemo.Lines.end(), "Öffne Datenbank: " + db);
  ASSERT_NE(online, FMemo.Lines.end());
  ASSERT_NE(online + 1, FMemo.Lines.end());
  EXPECT_EQ(*(online + 1), Gfix() + " -online " + Quoted(db) + Account);
  // What gfix said about the missing file is in the memo.
  std::string rest;
  for (auto it = online + 1; it != FMemo.Lines.end(); ++it) rest += *it;
  EXPECT_THAT(rest, HasSubstr("fehlt.fdb"));
}

TEST_F(MaintenanceWithFirebird, BackupFolderThatDoesNotExist) {
  const std::string db = CreateDatabase("data/kunde.fdb", 2);
  FBackupFolder = (FRoot / "nowhere" / "V5_Backup").string();
  const std::string backup = (FRoot / "nowhere" / "V5_Backup" / "kunde.fbk").string();
  const TStringList& errors = RunSteps({db});
  EXPECT_THAT(errors, ElementsAre("Backup fehlgeschlagen für Datenbank: " + db + " (Exit-Code 1)",
                                  "Backupdatei fehlt oder ist leer: " + backup));
  EXPECT_EQ(Rows(db), "2:3");
}

TEST_F(MaintenanceWithFirebird, EntryWithAQuotationMarkIsGivenToNoTool) {
  const std::string db = CreateDatabase("data/kunde.fdb", 2);
  const std::string bad = db + "\" -shut -force 0 \"" + db;
  const TStringList& errors = RunSteps({bad});
  EXPECT_THAT(errors, ElementsAre("Ungültiger Datenbankpfad: " + bad));
  EXPECT_THAT(FMemo.Lines, ElementsAre("Schließe Datenbank: " + bad, "Reorganisiere Datenbank: " + bad,
                                       "Erstelle Backup für Datenbank: " + bad, "Öffne Datenbank: " + bad));
  EXPECT_TRUE(fs::is_empty(FRoot / "backup"));
  EXPECT_EQ(Rows(db), "2:3");
}

}  // namespace
