// The command lines and backup file paths of the four steps, for the entries and folders that matter.
// The tools are missing on purpose: the memo then shows each command line and an empty entry, nothing else.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineAccess.h"
#include "RunnerTestSupport.h"
#include "platform/Paths.h"

namespace {

using ::testing::ElementsAreArray;

const std::string D(1, PathDelim());
const std::string Account = " -user SYSDBA -password plumbcart";
const std::string FirebirdFolder = "no-firebird-4711" + D + "Firebird" + D;
const std::string Exe = D == "\\" ? ".exe" : "";
const std::string Gfix = "\"" + FirebirdFolder + "Bin" + D + "gfix" + Exe + "\"";
const std::string Gbak = "\"" + FirebirdFolder + "Bin" + D + "gbak" + Exe + "\"";

std::string Quoted(const std::string& AText) { return "\"" + AText + "\""; }

// AQuotedEntry: the entry as the command lines show it, when that is more than the entry in quotation marks.
std::vector<std::string> ExpectedMemo(const std::string& AEntry, const std::string& ABackupFile,
                                      const std::string& AQuotedEntry = "") {
  const std::string q = AQuotedEntry.empty() ? Quoted(AEntry) : AQuotedEntry;
  return {"Schließe Datenbank: " + AEntry,
          Gfix + " -shut -force 0 " + q + Account,
          "",
          "Reorganisiere Datenbank: " + AEntry,
          Gfix + " -v -full " + q + Account,
          "",
          Gfix + " -mend -full " + q + Account,
          "",
          "Erstelle Backup für Datenbank: " + AEntry,
          Gbak + " -B -V -IG -Garbage -limbo " + q + " " + Quoted(ABackupFile) + Account,
          "",
          "Öffne Datenbank: " + AEntry,
          Gfix + " -online " + q + Account,
          ""};
}

struct TPathCase {
  const char* Name;
  std::vector<std::string> Entries;
  std::string BackupFolder;
  std::vector<std::string> BackupFiles;         // one for each entry
  std::vector<std::string> QuotedEntries = {};  // where they differ from the entries in quotation marks
};

class MaintenanceCommandTable : public ::testing::Test {
 protected:
  TMemo FMemo;
};

TEST_F(MaintenanceCommandTable, CommandLinesAndBackupFilePaths) {
  const bool slash = D == "/";
  const std::vector<TPathCase> cases = {
      {"plain entry", {"C:\\Daten\\kunde.fdb"}, "C:\\Backup", {"C:\\Backup" + D + "kunde.fbk"}},
      {"folder ending with the separator", {"C:\\Daten\\kunde.fdb"}, "bak" + D, {"bak" + D + "kunde.fbk"}},
      {"no extension", {"C:\\Daten\\kunde"}, "bak", {"bak" + D + "kunde.fbk"}},
      {"several dots", {"C:\\Daten\\kunde.v4.alt.fdb"}, "bak", {"bak" + D + "kunde.v4.alt.fbk"}},
      {"dot only in the folder", {"C:\\Daten.v4\\kunde"}, "bak", {"bak" + D + "kunde.fbk"}},
      {"blanks around the entry", {"  C:\\Daten\\kunde.fdb "}, "bak", {"bak" + D + "kunde.fbk"}},
      {"host and colon", {"server:C:\\Daten\\kunde.fdb"}, "bak", {"bak" + D + "kunde.fbk"}},
      // A trailing backslash must not escape the closing quotation mark: it is doubled on the line.
      {"entry ending with a backslash",
       {"C:\\Daten\\", "C:\\Daten\\kunde.fdb\\\\"},
       "bak",
       {"bak" + D + ".fbk", "bak" + D + "_2.fbk"},
       {"\"C:\\Daten\\\\\"", "\"C:\\Daten\\kunde.fdb\\\\\\\\\""}},
      {"UNC path", {"\\\\server\\share\\kunde.fdb"}, "bak", {"bak" + D + "kunde.fbk"}},
      // A forward slash ends the folder part only where it is the separator.
      {"forward slashes", {"C:/Daten/kunde.fdb"}, "bak", {slash ? "bak/kunde.fbk" : "bak\\/Daten/kunde.fbk"}},
      {"host, colon and a forward-slash path",
       {"server:/data/kunde.fdb"},
       "bak",
       {slash ? "bak/kunde.fbk" : "bak\\/data/kunde.fbk"}},
      {"relative backup folder", {"kunde.fdb"}, "V5_Backup", {"V5_Backup" + D + "kunde.fbk"}},
      {"same file name in three folders",
       {"C:\\A\\kunde.fdb", "C:\\B\\kunde.gdb", "C:\\C\\Kunde.fdb"},
       "bak",
       {"bak" + D + "kunde.fbk", "bak" + D + "kunde_2.fbk", "bak" + D + "Kunde_3.fbk"}},
      {"a numbered name already taken",
       {"C:\\A\\kunde.fdb", "C:\\B\\kunde_2.fdb", "C:\\C\\kunde.fdb"},
       "bak",
       {"bak" + D + "kunde.fbk", "bak" + D + "kunde_2.fbk", "bak" + D + "kunde_3.fbk"}},
  };
  for (const TPathCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FMemo.Lines.clear();
    TBackupHelper engine(&FMemo);
    engine.FFirebirdPath = FirebirdFolder;
    engine.SetBackupPath(c.BackupFolder);
    *engine.FDatenbank = c.Entries;
    FMemo.Lines.clear();
    TBackupHelperTestAccess::RunSteps(engine);
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.Entries.size(); ++i)
      for (const std::string& line :
           ExpectedMemo(c.Entries[i], c.BackupFiles[i], i < c.QuotedEntries.size() ? c.QuotedEntries[i] : ""))
        expected.push_back(line);
    EXPECT_THAT(FMemo.Lines, ElementsAreArray(expected));
  }
}

TEST_F(MaintenanceCommandTable, ToolsThatCannotBeStartedAreErrorsAndEveryStepStillRuns) {
  TBackupHelper engine(&FMemo);
  engine.FFirebirdPath = FirebirdFolder;
  engine.SetBackupPath("bak");
  *engine.FDatenbank = {"C:\\Daten\\kunde.fdb"};
  engine.FErrorMessages->clear();
  FMemo.Lines.clear();
  TBackupHelperTestAccess::RunSteps(engine);
  EXPECT_THAT(FMemo.Lines, ElementsAreArray(ExpectedMemo("C:\\Daten\\kunde.fdb", "bak" + D + "kunde.fbk")));
  const std::string notStarted = "Programm konnte nicht gestartet werden: ";
  EXPECT_THAT(*engine.FErrorMessages,
              ElementsAreArray({notStarted + Gfix, notStarted + Gfix, notStarted + Gfix, notStarted + Gbak,
                                notStarted + Gfix}));
}

TEST_F(MaintenanceCommandTable, EntryWithAQuotationMarkGoesToNoTool) {
  TBackupHelper engine(&FMemo);
  engine.FFirebirdPath = FirebirdFolder;
  engine.SetBackupPath("bak");
  const std::string bad = "C:\\Daten\\x\" -fetch_password \"y.fdb";
  *engine.FDatenbank = {bad, "C:\\Daten\\gut.fdb"};
  engine.FErrorMessages->clear();
  FMemo.Lines.clear();
  TBackupHelperTestAccess::RunSteps(engine);
  std::vector<std::string> expected = {"Schließe Datenbank: " + bad, "Reorganisiere Datenbank: " + bad,
                                       "Erstelle Backup für Datenbank: " + bad, "Öffne Datenbank: " + bad};
  for (const std::string& line : ExpectedMemo("C:\\Daten\\gut.fdb", "bak" + D + "gut.fbk"))
    expected.push_back(line);
  EXPECT_THAT(FMemo.Lines, ElementsAreArray(expected));
  ASSERT_FALSE(engine.FErrorMessages->empty());
  EXPECT_EQ(engine.FErrorMessages->front(), "Ungültiger Datenbankpfad: " + bad);
  EXPECT_EQ(std::count(engine.FErrorMessages->begin(), engine.FErrorMessages->end(),
                       "Ungültiger Datenbankpfad: " + bad),
            1);
}

}  // namespace
