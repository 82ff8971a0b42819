// The backup a run replaces stays until the new one is known good: real files in a folder of their own,
// gbak answering from a script (a real gbak cannot be made to fail at a chosen point).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "MaintenanceRun.h"
#include "ScriptedTools.h"
#include "platform/Executables.h"
#include "platform/Paths.h"
#include "tests/support/Memo.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::Matcher;
using ::testing::StartsWith;

// What the scripted gbak does with its backup file.
enum class TGbak {
  Writes,              // a whole new backup, exit code 0
  TearsAndFails,       // part of one, exit code 1
  LeavesNoneAndFails,  // removes what it began, exit code 1 (gbak on Linux)
  LeavesItEmpty,       // an empty file, exit code 0
  CannotBeStarted,
};

void Write(const fs::path& APath, const std::string& ABytes) {
  std::ofstream(APath, std::ios::binary) << ABytes;
}

// The folder's entries: file name and content, "<Ordner>" for a folder.
std::map<std::string, std::string> Contents(const fs::path& AFolder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(AFolder)) {
    std::ifstream file(entry.path(), std::ios::binary);
    contents[entry.path().filename().string()] =
        entry.is_directory() ? "<Ordner>" : std::string(std::istreambuf_iterator<char>(file), {});
  }
  return contents;
}

class EarlierBackup : public ::testing::Test {
 protected:
  EarlierBackup() {
    std::random_device random;
    FFolder = fs::temp_directory_path() / ("brantmoor-earlier-" + std::to_string(random()));
    fs::create_directories(FFolder);
  }
  ~EarlierBackup() override {
    std::error_code ignored;
    fs::remove_all(FFolder, ignored);
  }

  // The backup step for one database with the scripted gbak; gives the error list.
  std::vector<std::string> Backup(const std::string& AEntry, TGbak AGbak) {
    FTools->ExitCode = [this, AGbak](const std::vector<std::string>& AArgs) -> std::optional<std::uint32_t> {
      if (AArgs.at(1) != "-B") return 0;  // gfix
      if (AGbak == TGbak::CannotBeStarted) return std::nullopt;
      ++FGbakRuns;
      FDatabaseThereForGbak = fs::exists(AArgs.at(6));
      const fs::path file = AArgs.at(7);
      switch (AGbak) {
        case TGbak::Writes:
          Write(file, "neu");
          return 0;
        case TGbak::TearsAndFails:
          Write(file, "ne");
          return 1;
        case TGbak::LeavesNoneAndFails: {
          std::error_code noFile;
          fs::remove(file, noFile);
          return 1;
        }
        case TGbak::LeavesItEmpty:
          Write(file, "");
          return 0;
        case TGbak::CannotBeStarted:
          break;
      }
      return std::nullopt;
    };
    TMaintenanceRun run(FMemo, "Firebird" + std::string(1, PathDelim()), FFolder.string(),
                        Databases({AEntry}), FTools);
    run.RunSteps();
    // Only the backup step's lines: the other steps' tools answer 0 and print nothing.
    return run.Errors();
  }

  std::string File(const std::string& AName) const { return (FFolder / AName).string(); }

  fs::path FFolder;
  std::shared_ptr<TScriptedTools> FTools = std::make_shared<TScriptedTools>();
  TMemo FMemo;
  int FGbakRuns = 0;
  bool FDatabaseThereForGbak = false;
};

TEST_F(EarlierBackup, KeptUntilTheNewOneIsGood) {
  const std::string entry = "C:\\Daten\\kunde.fdb";
  const std::string failed = "Backup fehlgeschlagen für Datenbank: " + entry + " (Exit-Code 1)";
  const std::string missing = "Backupdatei fehlt oder ist leer: ";
  const std::string notStarted = "Programm konnte nicht gestartet werden: \"Firebird" +
                                 std::string(1, PathDelim()) + "Bin" + std::string(1, PathDelim()) +
                                 ExecutableFileName("gbak") + "\" (Datenbank: " + entry + ")";
  struct TCase {
    const char* Name;
    std::map<std::string, std::string> Before;  // the folder before the run
    TGbak Gbak;
    std::map<std::string, std::string> After;
    std::vector<std::string> Errors;  // each line begins so (the system's reasons differ)
  };
  const std::vector<TCase> cases = {
      {"first backup", {}, TGbak::Writes, {{"kunde.fbk", "neu"}}, {}},
      {"earlier one replaced by a good one",
       {{"kunde.fbk", "alt"}},
       TGbak::Writes,
       {{"kunde.fbk", "neu"}},
       {}},
      {"torn new one", {{"kunde.fbk", "alt"}}, TGbak::TearsAndFails, {{"kunde.fbk", "alt"}}, {failed}},
      {"gbak removes what it began",
       {{"kunde.fbk", "alt"}},
       TGbak::LeavesNoneAndFails,
       {{"kunde.fbk", "alt"}},
       {failed, missing + File("kunde.fbk")}},
      {"empty new one",
       {{"kunde.fbk", "alt"}},
       TGbak::LeavesItEmpty,
       {{"kunde.fbk", "alt"}},
       {missing + File("kunde.fbk")}},
      {"gbak cannot be started",
       {{"kunde.fbk", "alt"}},
       TGbak::CannotBeStarted,
       {{"kunde.fbk", "alt"}},
       {notStarted}},
      {"no earlier one, torn new one", {}, TGbak::TearsAndFails, {{"kunde.fbk", "ne"}}, {failed}},
      // A run cut off during gbak left the earlier backup aside and a torn one under its name.
      {"cut off before, now good",
       {{"kunde.fbk", "tor"}, {"kunde.fbk.alt", "alt"}},
       TGbak::Writes,
       {{"kunde.fbk", "neu"}},
       {}},
      {"cut off before, torn again",
       {{"kunde.fbk", "tor"}, {"kunde.fbk.alt", "alt"}},
       TGbak::TearsAndFails,
       {{"kunde.fbk", "alt"}},
       {failed}},
      {"cut off before gbak began, gbak cannot be started",
       {{"kunde.fbk.alt", "alt"}},
       TGbak::CannotBeStarted,
       {{"kunde.fbk", "alt"}},
       {notStarted}},
      // Something else holds the name aside: gbak would write over the earlier backup, so it does not run.
      {"the earlier one cannot be moved aside",
       {{"kunde.fbk", "alt"}, {"kunde.fbk.alt", "<Ordner>"}},
       TGbak::Writes,
       {{"kunde.fbk", "alt"}, {"kunde.fbk.alt", "<Ordner>"}},
       {"Vorheriges Backup konnte nicht umbenannt werden: " + File("kunde.fbk") + " ("}},
      {"the earlier one cannot be put back",
       {{"kunde.fbk", "<Ordner>"}, {"kunde.fbk.alt", "alt"}},
       TGbak::LeavesNoneAndFails,
       {{"kunde.fbk", "<Ordner>"}, {"kunde.fbk.alt", "alt"}},
       {failed, missing + File("kunde.fbk"),
        "Vorheriges Backup konnte nicht zurückbenannt werden: " + File("kunde.fbk.alt") + " ("}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
    for (const auto& [name, content] : c.Before) {
      if (content == "<Ordner>") {
        fs::create_directories(FFolder / name / "drin");
      } else {
        Write(FFolder / name, content);
      }
    }
    FGbakRuns = 0;
    const std::vector<std::string> errors = Backup(entry, c.Gbak);
    std::vector<Matcher<const std::string&>> expected;
    for (const std::string& line : c.Errors) expected.push_back(StartsWith(line));
    EXPECT_THAT(errors, ElementsAreArray(expected));
    EXPECT_EQ(Contents(FFolder), c.After);
    if (std::string(c.Name) == "the earlier one cannot be moved aside") {
      EXPECT_EQ(FGbakRuns, 0);
    }
  }
}

// A database file that lies where its backup goes is no earlier backup: gbak finds it in its place, and
// it is neither moved nor removed.
TEST_F(EarlierBackup, DatabaseFileAtTheBackupsPlaceStays) {
  Write(FFolder / "kunde.fbk", "Datenbank");
  const std::string entry = (FFolder / "." / "kunde.fbk").string();  // written otherwise, the same file
  EXPECT_THAT(Backup(entry, TGbak::Writes), ::testing::IsEmpty());
  EXPECT_TRUE(FDatabaseThereForGbak);
  EXPECT_EQ(Contents(FFolder), (std::map<std::string, std::string>{{"kunde.fbk", "neu"}}));
}

}  // namespace
