// The command lines and backup file paths of the four steps, for the entries and folders that matter.
// The tools are missing on purpose: the memo then shows each command line and an empty entry, nothing else.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MaintenanceRun.h"
#include "platform/Paths.h"
#include "tests/support/Memo.h"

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
  const auto B = [](const std::string& AName) { return "bak" + D + AName; };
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
      // Firebird takes forward slashes on Windows too: they end the folder part on both targets.
      {"forward slashes", {"C:/Daten/kunde.fdb"}, "bak", {B("kunde.fbk")}},
      {"host, colon and a forward-slash path", {"server:/data/kunde.fdb"}, "bak", {B("kunde.fbk")}},
      {"slashes and backslashes mixed", {"C:\\Daten/Mandant\\kunde.fdb"}, "bak", {B("kunde.fbk")}},
      {"relative backup folder", {"kunde.fdb"}, "V5_Backup", {"V5_Backup" + D + "kunde.fbk"}},
      // Backup files of one run never share a name that Windows takes for one file.
      {"same file name in three folders",
       {"C:\\A\\kunde.fdb", "C:/B/kunde.gdb", "C:\\C\\Kunde.fdb"},
       "bak",
       {B("kunde.fbk"), B("kunde_2.fbk"), B("Kunde_3.fbk")}},
      {"a numbered name already taken",
       {"C:\\A\\kunde.fdb", "C:\\B\\KUNDE_2.fdb", "C:\\C\\kunde.fdb"},
       "bak",
       {B("kunde.fbk"), B("KUNDE_2.fbk"), B("kunde_3.fbk")}},
      {"umlauts in two cases",
       {"C:\\A\\Müller.fdb", "C:\\B\\MÜLLER.fdb", "C:\\C\\mÜller.fdb"},
       "bak",
       {B("Müller.fbk"), B("MÜLLER_2.fbk"), B("mÜller_3.fbk")}},
      {"accents", {"C:\\A\\Café.fdb", "C:\\B\\CAFÉ.fdb"}, "bak", {B("Café.fbk"), B("CAFÉ_2.fbk")}},
      {"umlauts that differ are different names",
       {"C:\\A\\Müller.fdb", "C:\\B\\Möller.fdb", "C:\\C\\Muller.fdb"},
       "bak",
       {B("Müller.fbk"), B("Möller.fbk"), B("Muller.fbk")}},
      // ß has no single upper-case letter: "SS" is another name, "ß" in an upper-case name the same.
      {"sharp s",
       {"C:\\A\\Straße.fdb", "C:\\B\\STRASSE.fdb", "C:\\C\\STRAßE.fdb"},
       "bak",
       {B("Straße.fbk"), B("STRASSE.fbk"), B("STRAßE_2.fbk")}},
      {"Greek", {"C:\\A\\Αρχείο.fdb", "C:\\B\\ΑΡΧΕΊΟ.fdb"}, "bak", {B("Αρχείο.fbk"), B("ΑΡΧΕΊΟ_2.fbk")}},
      {"Cyrillic",
       {"C:\\A\\Данные.fdb", "C:\\B\\ДАННЫЕ.fdb", "C:\\C\\ёлка.fdb", "C:\\D\\ЁЛКА.fdb"},
       "bak",
       {B("Данные.fbk"), B("ДАННЫЕ_2.fbk"), B("ёлка.fbk"), B("ЁЛКА_2.fbk")}},
  };
  for (const TPathCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FMemo.Lines.clear();
    TMaintenanceRun(FMemo, FirebirdFolder, c.BackupFolder, Databases(c.Entries)).RunSteps();
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.Entries.size(); ++i)
      for (const std::string& line :
           ExpectedMemo(c.Entries[i], c.BackupFiles[i], i < c.QuotedEntries.size() ? c.QuotedEntries[i] : ""))
        expected.push_back(line);
    EXPECT_THAT(FMemo.Lines, ElementsAreArray(expected));
  }
}

TEST_F(MaintenanceCommandTable, ToolsThatCannotBeStartedAreErrorsAndEveryStepStillRuns) {
  const std::vector<std::string> entries = {"C:\\Daten\\kunde.fdb", "D:\\Mobil\\mobil.fdb"};
  TMaintenanceRun run(FMemo, FirebirdFolder, "bak", Databases(entries));
  run.RunSteps();
  std::vector<std::string> memo = ExpectedMemo(entries[0], "bak" + D + "kunde.fbk");
  for (const std::string& line : ExpectedMemo(entries[1], "bak" + D + "mobil.fbk")) memo.push_back(line);
  EXPECT_THAT(FMemo.Lines, ElementsAreArray(memo));
  // Each line names the database its tool was started for: which databases have no backup.
  std::vector<std::string> errors;
  for (const std::string& entry : entries)
    for (const std::string& tool : {Gfix, Gfix, Gfix, Gbak, Gfix})
      errors.push_back("Programm konnte nicht gestartet werden: " + tool + " (Datenbank: " + entry + ")");
  EXPECT_THAT(run.Errors(), ElementsAreArray(errors));
}

TEST_F(MaintenanceCommandTable, EntryWithAQuotationMarkGoesToNoTool) {
  const std::string bad = "C:\\Daten\\x\" -fetch_password \"y.fdb";
  TMaintenanceRun run(FMemo, FirebirdFolder, "bak", Databases({bad, "C:\\Daten\\gut.fdb"}));
  run.RunSteps();
  std::vector<std::string> expected = {"Schließe Datenbank: " + bad, "Reorganisiere Datenbank: " + bad,
                                       "Erstelle Backup für Datenbank: " + bad, "Öffne Datenbank: " + bad};
  for (const std::string& line : ExpectedMemo("C:\\Daten\\gut.fdb", "bak" + D + "gut.fbk"))
    expected.push_back(line);
  EXPECT_THAT(FMemo.Lines, ElementsAreArray(expected));
  ASSERT_FALSE(run.Errors().empty());
  EXPECT_EQ(run.Errors().front(), "Ungültiger Datenbankpfad: " + bad);
  EXPECT_EQ(std::count(run.Errors().begin(), run.Errors().end(), "Ungültiger Datenbankpfad: " + bad), 1);
}

}  // namespace
