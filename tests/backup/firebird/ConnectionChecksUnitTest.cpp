// The open-connection checks without a server: with a database client that fails on demand (a count
// that cannot run, a list that breaks off, a delete that fails), and with the real client where no
// client library is installed (built and run for both targets).

#include <gtest/gtest.h>

#include "backup/ConnectionChecks.h"
#include "backup/DatabaseClient.h"
#include "foundation/Exceptions.h"
#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"
#include "platform/ProgramFile.h"
#include "tests/support/Memo.h"
#include "tests/support/RegistryValues.h"

namespace {

using testsupport::InstallationRegistry;

// What the fake server answers; a row is (address, process).
using TRow = std::pair<TFieldValue, TFieldValue>;
struct TFakeServer {
  bool ConnectFails = false;
  bool OpenFails = false;  // no query can be opened
  int FailAfterRows = -1;  // fetching fails once this many rows were delivered
  bool ExecFails = false;
  std::vector<TRow> Rows;
  // What the engine did.
  std::vector<TConnectionSettings> Connects;
  std::vector<std::string> Opened;
  std::vector<std::string> Executed;
  int LiveConnections = 0;
};

class TFakeQuery final : public IDatabaseQuery {
 public:
  explicit TFakeQuery(TFakeServer& AServer) : FServer(AServer) {}
  bool Next() override {
    ++FRow;
    if (FServer.FailAfterRows >= 0 && FRow >= FServer.FailAfterRows) throw EDatabaseError("fetch failed");
    return FRow < static_cast<int>(FServer.Rows.size());
  }
  TFieldValue FieldByName(const std::string& AName) const override {
    const TRow& row = FServer.Rows.at(static_cast<size_t>(FRow));
    if (AName == "MON$REMOTE_ADDRESS") return row.first;
    if (AName == "MON$REMOTE_PROCESS") return row.second;
    throw EDatabaseError("unknown field " + AName);
  }

 private:
  TFakeServer& FServer;
  int FRow = -1;
};

class TFakeConnection final : public IDatabaseConnection {
 public:
  explicit TFakeConnection(TFakeServer& AServer) : FServer(AServer) { ++FServer.LiveConnections; }
  ~TFakeConnection() override { Close(); }
  void ExecSQL(const std::string& ASql) override {
    FServer.Executed.push_back(ASql);
    if (FServer.ExecFails) throw EDatabaseError("delete failed");
  }
  std::unique_ptr<IDatabaseQuery> Open(const std::string& ASql) override {
    FServer.Opened.push_back(ASql);
    if (FServer.OpenFails) throw EDatabaseError("open failed");
    return std::make_unique<TFakeQuery>(FServer);
  }
  void Close() override {
    if (FOpen) --FServer.LiveConnections;
    FOpen = false;
  }

 private:
  TFakeServer& FServer;
  bool FOpen = true;
};

class TFakeClient final : public IDatabaseClient {
 public:
  explicit TFakeClient(TFakeServer& AServer) : FServer(AServer) {}
  std::unique_ptr<IDatabaseConnection> Connect(const TConnectionSettings& ASettings) override {
    FServer.Connects.push_back(ASettings);
    if (FServer.ConnectFails)
      throw EDatabaseError("Verbindung zur Datenbank " + ASettings.Database + " fehlgeschlagen");
    return std::make_unique<TFakeConnection>(FServer);
  }

 private:
  TFakeServer& FServer;
};

const std::string kCountSql =
    "SELECT * from MON$ATTACHMENTS WHERE mon$USER = 'SYSDBA' AND MON$REMOTE_PROCESS NOT LIKE '%V4Brantmoor%'";
const std::string kDeleteSql =
    "DELETE FROM MON$ATTACHMENTS WHERE MON$REMOTE_PROCESS NOT LIKE '%V4Brantmoor%'";
const std::string kListSql =
    "SELECT DISTINCT MON$REMOTE_ADDRESS, MON$REMOTE_PROCESS from MON$ATTACHMENTS WHERE MON$REMOTE_PROCESS "
    "NOT LIKE "
    "'%V4Brantmoor%'";

class ConnectionChecksFake : public ::testing::Test {
 protected:
  // The checks with the fake client, on an installation whose server is AHost at port 3051.
  TConnectionChecks& Checks(const std::string& AProcessName = "C:\\Programme\\V4Brantmoor.exe",
                            const std::string& AHost = "dbhost") {
    FInstallation = std::make_unique<TInstallation>(InstallationRegistry("", AHost, "3051"));
    FChecks = std::make_unique<TConnectionChecks>(FClient, *FInstallation, Memo, AProcessName);
    return *FChecks;
  }

  const TDatabase Zeit{"ZEIT", "C:\\Daten\\zeit.fdb"};
  const TDatabase Offline{"Offline Daten", "C:\\Daten\\offline.fdb"};
  TFakeServer Server;
  TFakeClient FClient{Server};
  TMemo Memo;
  std::unique_ptr<TInstallation> FInstallation;
  std::unique_ptr<TConnectionChecks> FChecks;
};

TEST_F(ConnectionChecksFake, ConnectsWithTheEnginesSettings) {
  TConnectionChecks& checks = Checks("C:\\Programme\\V4Brantmoor.exe", "");  // an empty host stays empty
  EXPECT_FALSE(checks.HasOpenConnections(Offline));
  ASSERT_EQ(Server.Connects.size(), 1u);
  const TConnectionSettings& settings = Server.Connects[0];
  EXPECT_EQ(settings.User, "SYSDBA");
  EXPECT_EQ(settings.Password, "plumbcart");
  EXPECT_EQ(settings.Server, "");
  EXPECT_EQ(settings.Port, 3051);
  EXPECT_EQ(settings.Database, "Offline Daten");
  EXPECT_EQ(settings.SQLDialect, 3);
  EXPECT_EQ(settings.ClientLibrary, FInstallation->GetProgramPath() + FirebirdClientLibraryName());
  EXPECT_EQ(settings.ProcessName, "C:\\Programme\\V4Brantmoor.exe");
  EXPECT_EQ(Server.Opened, std::vector<std::string>{kCountSql});
  EXPECT_EQ(Server.LiveConnections, 0);
}

// Without a name of its own the program reports its executable's path.
TEST_F(ConnectionChecksFake, ReportsTheExecutablePathByDefault) {
  Checks("").OpenConnection("ZEIT");
  ASSERT_EQ(Server.Connects.size(), 1u);
  EXPECT_EQ(Server.Connects[0].ProcessName, ProgramFilePath());
  EXPECT_NE(ProgramFilePath().find("firebird_check_unit_tests"), std::string::npos) << ProgramFilePath();
}

TEST_F(ConnectionChecksFake, CountIsTheNumberOfRows) {
  Server.Rows = {{"10.0.0.1", "a.exe"}, {"10.0.0.2", "b.exe"}, {std::nullopt, std::nullopt}};
  TConnectionChecks& checks = Checks();
  auto connection = checks.OpenConnection("ZEIT");
  EXPECT_EQ(checks.CountForeignAttachments(*connection), 3);
  EXPECT_EQ(Server.LiveConnections, 1);  // the count leaves the connection open
}

// A count that cannot run is -1: no open connections, nothing deleted, no message.
TEST_F(ConnectionChecksFake, CountThatCannotRunIsMinusOne) {
  struct Case {
    const char* name;
    bool openFails;
    int failAfterRows;
  };
  for (const Case c : {Case{"open fails", true, -1}, Case{"fetch fails", false, 1}}) {
    SCOPED_TRACE(c.name);
    Server = TFakeServer{};
    Server.Rows = {{"10.0.0.1", "a.exe"}, {"10.0.0.2", "b.exe"}};
    Server.OpenFails = c.openFails;
    Server.FailAfterRows = c.failAfterRows;
    Memo.Lines.clear();
    TConnectionChecks& checks = Checks();
    {
      auto connection = checks.OpenConnection("ZEIT");
      EXPECT_EQ(checks.CountForeignAttachments(*connection), -1);
    }
    EXPECT_FALSE(checks.HasOpenConnections(Zeit));
    checks.DisconnectForeignAttachments(Zeit);
    EXPECT_TRUE(Server.Executed.empty());
    EXPECT_EQ(Server.LiveConnections, 0);
    EXPECT_EQ(Memo.Lines,
              (std::vector<std::string>{"Überprüfe ZEIT auf offene Verbindungen.",
                                        "Offene Verbindungen werden getrennt für Datenbank: ZEIT"}));
  }
}

TEST_F(ConnectionChecksFake, DeletesOnlyWhenTheCountFindsSome) {
  TConnectionChecks& checks = Checks();
  checks.DisconnectForeignAttachments(Zeit);
  EXPECT_TRUE(Server.Executed.empty());
  Server.Rows = {{"10.0.0.1", "a.exe"}};
  checks.DisconnectForeignAttachments(Zeit);
  EXPECT_EQ(Server.Executed, std::vector<std::string>{kDeleteSql});
  EXPECT_EQ(Server.LiveConnections, 0);
}

// A failed delete passes on, after the connection was released.
TEST_F(ConnectionChecksFake, FailedDeletePassesOnAfterRelease) {
  Server.Rows = {{"10.0.0.1", "a.exe"}};
  Server.ExecFails = true;
  EXPECT_THROW(Checks().DisconnectForeignAttachments(Zeit), EDatabaseError);
  EXPECT_EQ(Server.LiveConnections, 0);
}

// A failed connect passes on from every check; the memo line comes first.
TEST_F(ConnectionChecksFake, FailedConnectPassesOn) {
  Server.ConnectFails = true;
  TConnectionChecks& checks = Checks();
  EXPECT_THROW(checks.HasOpenConnections(Zeit), EDatabaseError);
  EXPECT_THROW(checks.DisconnectForeignAttachments(Offline), EDatabaseError);
  EXPECT_THROW(checks.ListForeignAttachments(Zeit), EDatabaseError);
  EXPECT_EQ(Memo.Lines,
            (std::vector<std::string>{"Überprüfe ZEIT auf offene Verbindungen.",
                                      "Offene Verbindungen werden getrennt für Datenbank: Offline Daten"}));
}

TEST_F(ConnectionChecksFake, ListText) {
  struct Case {
    const char* name;
    std::vector<TRow> rows;
    int failAfterRows;
    bool openFails;
    std::string expected;
  };
  const Case cases[] = {
      {"no rows", {}, -1, false, ""},
      {"file-name part after backslash or colon",
       {{"10.0.0.1", "C:\\Programme\\Fremd\\Werkzeug.exe"},
        {"10.0.0.2", "D:Tool.exe"},
        {"10.0.0.3", "plain.exe"}},
       -1,
       false,
       "\n\r10.0.0.1 : Werkzeug.exe\n\r10.0.0.2 : Tool.exe\n\r10.0.0.3 : plain.exe"},
      {"null reads as empty",
       {{std::nullopt, std::nullopt}, {"10.0.0.4", std::nullopt}},
       -1,
       false,
       "\n\r : \n\r10.0.0.4 : "},
      {"rows read before a failure are kept",
       {{"10.0.0.1", "a.exe"}, {"10.0.0.2", "b.exe"}, {"10.0.0.3", "c.exe"}},
       2,
       false,
       "\n\r10.0.0.1 : a.exe\n\r10.0.0.2 : b.exe"},
      {"query cannot be opened", {{"10.0.0.1", "a.exe"}}, -1, true, ""},
      // The platform's own separator counts too: '/' on Linux; on Windows only backslash and colon.
      {"slash",
       {{"10.0.0.5", "/usr/bin/isql-fb"}},
       -1,
       false,
       PathDelim() == '/' ? "\n\r10.0.0.5 : isql-fb" : "\n\r10.0.0.5 : /usr/bin/isql-fb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Server = TFakeServer{};
    Server.Rows = c.rows;
    Server.FailAfterRows = c.failAfterRows;
    Server.OpenFails = c.openFails;
    Memo.Lines.clear();
    EXPECT_EQ(Checks().ListForeignAttachments(Zeit), c.expected);
    EXPECT_EQ(Server.Opened, std::vector<std::string>{kListSql});
    EXPECT_EQ(Server.LiveConnections, 0);
    EXPECT_TRUE(Memo.Lines.empty());  // the list writes no memo line
  }
}

// With the real client and no client library in the installation folder, every check fails to
// connect, with a message that names the alias, host and port and the library.
TEST(ConnectionChecksWithoutClient, MissingClientLibraryIsAFailedConnect) {
  TMemo memo;
  const std::string programPath = ProgramFilePath() + "-ohne-firebird" + PathDelim();
  TInstallation installation(InstallationRegistry(programPath, "dbhost", "3051"));
  const std::shared_ptr<IDatabaseClient> client = CreateFirebirdClient();
  TConnectionChecks checks(*client, installation, memo, "V4Brantmoor.exe");
  const TDatabase zeit("ZEIT", "C:\\Daten\\zeit.fdb");
  const std::string library = programPath + FirebirdClientLibraryName();
  try {
    checks.HasOpenConnections(zeit);
    ADD_FAILURE() << "connected without a client library";
  } catch (const EDatabaseError& error) {
    const std::string message = error.what();
    EXPECT_EQ(
        message.rfind("Verbindung zur Datenbank ZEIT auf dbhost:3051 fehlgeschlagen: Die Client-Bibliothek " +
                          library + " konnte nicht geladen werden",
                      0),
        0u)
        << message;
  }
  EXPECT_THROW(checks.DisconnectForeignAttachments(zeit), EDatabaseError);
  EXPECT_THROW(checks.ListForeignAttachments(zeit), EDatabaseError);
}

}  // namespace
