// What the shut-down and the bring-online steps report, for each way gfix -shut can end and each answer
// the server can give about the database's state. The tools and the server answer from a script: a
// real gfix cannot be made to fail a shut-down on demand, nor a server to refuse one query.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MaintenanceRun.h"
#include "ScriptedTools.h"
#include "backup/DatabaseClient.h"
#include "foundation/Exceptions.h"
#include "platform/CommandLineSplit.h"
#include "platform/Executables.h"
#include "platform/Paths.h"
#include "platform/ProcessFacade.h"
#include "tests/support/Memo.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// How the server answers the state query of one alias.
struct TStateAnswer {
  enum TKind { Row, NoRow, ConnectFails, QueryFails } Kind = Row;
  TFieldValue Value;
};
TStateAnswer Mode(const char* AValue) { return {TStateAnswer::Row, std::string(AValue)}; }

class TStateServer : public IDatabaseClient {
 public:
  std::map<std::string, TStateAnswer> Answers;  // by alias
  std::vector<std::string> Connected;           // aliases, in order

  std::unique_ptr<IDatabaseConnection> Connect(const TConnectionSettings& ASettings) override {
    Connected.push_back(ASettings.Database);
    const TStateAnswer answer = Answers.at(ASettings.Database);
    if (answer.Kind == TStateAnswer::ConnectFails) throw EDatabaseError("keine Verbindung");
    return std::make_unique<TConnection>(answer);
  }

 private:
  class TRow : public IDatabaseQuery {
   public:
    explicit TRow(TStateAnswer AAnswer) : FAnswer(std::move(AAnswer)) {}
    bool Next() override { return FAnswer.Kind == TStateAnswer::Row && ++FAt == 0; }
    TFieldValue FieldByName(const std::string& AName) const override {
      if (FAt != 0 || AName != "MON$SHUTDOWN_MODE") throw EDatabaseError("kein Feld " + AName);
      return FAnswer.Value;
    }

   private:
    TStateAnswer FAnswer;
    int FAt = -1;
  };

  class TConnection : public IDatabaseConnection {
   public:
    explicit TConnection(TStateAnswer AAnswer) : FAnswer(std::move(AAnswer)) {}
    void ExecSQL(const std::string& ASql) override { throw EDatabaseError("unerwartet: " + ASql); }
    std::unique_ptr<IDatabaseQuery> Open(const std::string& ASql) override {
      if (ASql != "SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE") throw EDatabaseError("unerwartet: " + ASql);
      if (FAnswer.Kind == TStateAnswer::QueryFails) throw EDatabaseError("Abfrage fehlgeschlagen");
      return std::make_unique<TRow>(FAnswer);
    }
    void Close() override {}

   private:
    TStateAnswer FAnswer;
  };
};

const std::string ShutLine = "Datenbank konnte nicht heruntergefahren werden: ";
const std::string OnlineLine = "Datenbank konnte nicht wieder geöffnet werden: ";

class ShutDownState : public ::testing::Test {
 protected:
  void Engine(const std::vector<std::string>& AEntries, const std::vector<std::string>& AAliases) {
    FDatabases = Databases(AEntries, AAliases);
    FRun = std::make_unique<TMaintenanceRun>(FMemo, "Firebird/", "", FDatabases, FTools, FServer);
  }

  // The two steps whose lines depend on each other, for every database in turn.
  const TStringList& ShutDownAndBringOnline() {
    FRun->Errors().clear();
    for (const TDatabase& database : FDatabases) {
      FRun->Steps().ShutDownDatabase(database);
      FRun->Steps().BringDatabaseOnline(database);
    }
    return FRun->Errors();
  }

  std::shared_ptr<TScriptedTools> FTools = std::make_shared<TScriptedTools>();
  std::shared_ptr<TStateServer> FServer = std::make_shared<TStateServer>();
  TMemo FMemo;
  std::vector<TDatabase> FDatabases;
  std::unique_ptr<TMaintenanceRun> FRun;
};

TEST_F(ShutDownState, LinesForEachOutcome) {
  const std::string db = "C:\\Daten\\zeit.fdb";
  const std::string gfix = "\"Firebird/Bin" + std::string(1, PathDelim()) + ExecutableFileName("gfix") + "\"";
  struct TCase {
    const char* Name;
    std::optional<std::uint32_t> Shut;  // nullopt: gfix cannot be started
    TStateAnswer State;
    std::uint32_t Online;
    std::vector<std::string> Errors;
    bool StateRead;  // the server was asked
  };
  const std::vector<TCase> cases = {
      {"shut down; reopening fails", 0, {}, 1, {OnlineLine + db + " (Exit-Code 1)"}, false},
      {"shut down and reopened", 0, {}, 0, {}, false},
      // Left in maintenance by a run that was cut off: gfix refuses to shut it down again.
      {"already in multi-user maintenance", 1, Mode("1"), 0, {}, true},
      {"already single-user", 1, Mode("2"), 0, {}, true},
      {"already fully shut down", 1, Mode("3"), 0, {}, true},
      {"already shut down; reopening fails", 1, Mode("1"), 1, {OnlineLine + db + " (Exit-Code 1)"}, true},
      // Never shut down: gfix -online fails on an online database, which says nothing new.
      {"still online", 1, Mode("0"), 1, {ShutLine + db + " (Exit-Code 1)"}, true},
      {"still online, other exit code", 3, Mode("0"), 1, {ShutLine + db + " (Exit-Code 3)"}, true},
      // The state is unknown: not shut down, and a failing reopening may mean a database left shut down.
      {"no connection",
       1,
       {TStateAnswer::ConnectFails, {}},
       1,
       {ShutLine + db + " (Exit-Code 1)", OnlineLine + db + " (Exit-Code 1)"},
       true},
      {"query fails",
       1,
       {TStateAnswer::QueryFails, {}},
       1,
       {ShutLine + db + " (Exit-Code 1)", OnlineLine + db + " (Exit-Code 1)"},
       true},
      {"no row", 1, {TStateAnswer::NoRow, {}}, 0, {ShutLine + db + " (Exit-Code 1)"}, true},
      {"null", 1, {TStateAnswer::Row, std::nullopt}, 0, {ShutLine + db + " (Exit-Code 1)"}, true},
      {"not a number", 1, Mode("x"), 0, {ShutLine + db + " (Exit-Code 1)"}, true},
      {"out of range", 1, Mode("4"), 0, {ShutLine + db + " (Exit-Code 1)"}, true},
      {"gfix cannot be started",
       std::nullopt,
       {},
       0,
       {"Programm konnte nicht gestartet werden: " + gfix + " (Datenbank: " + db + ")"},
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FTools->ExitCode = [&c](const std::vector<std::string>& AArgs) -> std::optional<std::uint32_t> {
      return AArgs.at(1) == "-shut" ? c.Shut : std::optional<std::uint32_t>(c.Online);
    };
    FServer->Answers = {{"Zeiterfassung", c.State}};
    FServer->Connected.clear();
    Engine({db}, {"Zeiterfassung"});
    EXPECT_THAT(ShutDownAndBringOnline(), ElementsAreArray(c.Errors));
    EXPECT_EQ(FServer->Connected.size(), c.StateRead ? 1u : 0u);
  }
}

// The state is asked of the alias at the database's own position, and what one database's shut-down
// found holds for that database in that run only.
TEST_F(ShutDownState, EachDatabaseAndEachRunOnItsOwn) {
  const std::vector<std::string> entries = {"C:\\A\\zeit.fdb", "C:\\B\\mobil.fdb"};
  Engine(entries, {"Zeiterfassung", "Mobil"});
  FServer->Answers = {{"Zeiterfassung", Mode("0")}, {"Mobil", Mode("1")}};
  // zeit.fdb stays online; mobil.fdb was left shut down and opens again.
  FTools->ExitCode = [&](const std::vector<std::string>& AArgs) -> std::optional<std::uint32_t> {
    if (AArgs.at(1) == "-shut") return 1;
    return AArgs.at(2) == entries[0] ? 1 : 0;
  };
  EXPECT_THAT(ShutDownAndBringOnline(), ElementsAre(ShutLine + entries[0] + " (Exit-Code 1)"));
  EXPECT_THAT(FServer->Connected, ElementsAre("Zeiterfassung", "Mobil"));

  // The next run shuts zeit.fdb down, and then it does not open again: that is reported.
  FTools->ExitCode = [&](const std::vector<std::string>& AArgs) -> std::optional<std::uint32_t> {
    return AArgs.at(1) == "-online" && AArgs.at(2) == entries[0] ? 1 : 0;
  };
  FServer->Connected.clear();
  EXPECT_THAT(ShutDownAndBringOnline(), ElementsAre(OnlineLine + entries[0] + " (Exit-Code 1)"));
  EXPECT_THAT(FServer->Connected, IsEmpty());
}

}  // namespace
