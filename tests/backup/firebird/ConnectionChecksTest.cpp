// The open-connection checks against the private server, with foreign programs holding attachments
// in processes of their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>

#include "FirebirdTestSupport.h"
#include "backup/ConnectionChecks.h"
#include "foundation/Exceptions.h"
#include "tests/support/Memo.h"
#include "tests/support/RegistryValues.h"

namespace {

using fbtest::AttachmentsOf;
using fbtest::THolder;

// The program as installed: its executable carries its name in the path the server records.
const std::string kProgram = "C:\\Programme\\FenKestrel Zeiterfassung\\V4Brantmoor.exe";

class ConnectionChecks : public ::testing::Test {
 protected:
  // The checks on an installation with the client library in its folder, whose server is the private one
  // (APort: another port).
  TConnectionChecks& Checks(const std::string& AProcessName = kProgram,
                            const std::string& AInstallation = BRANTMOOR_TEST_INSTALLATION,
                            std::int32_t APort = 0) {
    FInstallation = std::make_unique<TInstallation>(testsupport::InstallationRegistry(
        AInstallation + "/", "127.0.0.1", std::to_string(APort != 0 ? APort : fbtest::ServerPort())));
    FChecks = std::make_unique<TConnectionChecks>(FClient, *FInstallation, Memo, AProcessName);
    return *FChecks;
  }
  // The database of an alias, as the alias file names it.
  static TDatabase Database(const std::string& AAlias) { return TDatabase(AAlias, AAlias + ".fdb"); }

  // Firebird 3 records a TCP client's address with its own port ("127.0.0.1/43196"), so every
  // attachment has an address of its own; the tests compare the address without that port.
  static std::string WithoutPorts(const std::string& AText) {
    return std::regex_replace(AText, std::regex("127\\.0\\.0\\.1/[0-9]+ "), "127.0.0.1/* ");
  }

  // The list's entries without their order.
  static std::vector<std::string> Entries(const std::string& AList) {
    std::vector<std::string> entries;
    size_t start = 0;
    while ((start = AList.find("\n\r", start)) != std::string::npos) {
      start += 2;
      const size_t end = AList.find("\n\r", start);
      entries.push_back(AList.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  TMemo Memo;
  std::shared_ptr<IDatabaseClient> FClientLibrary = CreateFirebirdClient();
  IDatabaseClient& FClient = *FClientLibrary;
  std::unique_ptr<TInstallation> FInstallation;
  std::unique_ptr<TConnectionChecks> FChecks;
};

TEST_F(ConnectionChecks, OnlyTheProgramsOwnAttachmentsIsNoOpenConnection) {
  // Another copy of the program is attached as well: its attachments are the program's own too.
  THolder copy("own_only", "D:\\Kopie\\V4Brantmoor.exe");
  ASSERT_TRUE(copy.Ready());
  TConnectionChecks& checks = Checks();
  const TDatabase database = Database("own_only");
  EXPECT_FALSE(checks.HasOpenConnections(database));
  EXPECT_EQ(checks.ListForeignAttachments(database), "");
  checks.DisconnectForeignAttachments(database);
  EXPECT_TRUE(copy.StillHolding());
  EXPECT_EQ(Memo.Lines,
            (std::vector<std::string>{"Überprüfe own_only auf offene Verbindungen.",
                                      "Offene Verbindungen werden getrennt für Datenbank: own_only"}));
  // Every check gave its connection up.
  EXPECT_EQ(AttachmentsOf("own_only", kProgram), 0);
}

// Under another file name (here the test's own executable) the program takes its own attachment
// for a foreign one.
TEST_F(ConnectionChecks, UnderAnotherNameTheOwnAttachmentCounts) {
  EXPECT_TRUE(Checks("").HasOpenConnections(Database("own_renamed")));
}

TEST_F(ConnectionChecks, ForeignSysdbaAttachmentIsCountedListedAndEnded) {
  THolder foreign("foreign_sysdba", "C:\\Werkzeuge\\Fremd.exe");
  ASSERT_TRUE(foreign.Ready());
  TConnectionChecks& checks = Checks();
  const TDatabase database = Database("foreign_sysdba");
  EXPECT_TRUE(checks.HasOpenConnections(database));
  EXPECT_EQ(WithoutPorts(checks.ListForeignAttachments(database)), "\n\r127.0.0.1/* : Fremd.exe");

  checks.DisconnectForeignAttachments(database);
  EXPECT_TRUE(foreign.Ended());  // the holder's connection really ended
  EXPECT_FALSE(checks.HasOpenConnections(database));
  EXPECT_EQ(checks.ListForeignAttachments(database), "");
  EXPECT_EQ(AttachmentsOf("foreign_sysdba", kProgram), 0);
}

// Other accounts alone are no reason to ask or delete; the list shows them all the same.
TEST_F(ConnectionChecks, OtherAccountsAloneAreNotCounted) {
  THolder other("other_user", "C:\\Fremd\\Anderer.exe", 1, "OTHERUSER", "other");
  ASSERT_TRUE(other.Ready());
  TConnectionChecks& checks = Checks();
  const TDatabase database = Database("other_user");
  EXPECT_FALSE(checks.HasOpenConnections(database));
  checks.DisconnectForeignAttachments(database);
  EXPECT_TRUE(other.StillHolding());
  EXPECT_EQ(WithoutPorts(checks.ListForeignAttachments(database)), "\n\r127.0.0.1/* : Anderer.exe");
}

// With one foreign administrator attachment, the delete ends the other accounts' attachments too.
TEST_F(ConnectionChecks, DeleteAlsoEndsOtherAccountsWithAForeignSysdba) {
  THolder other("other_plus_sysdba", "C:\\Fremd\\Anderer.exe", 1, "OTHERUSER", "other");
  THolder sysdba("other_plus_sysdba", "C:\\Fremd\\Admin.exe");
  ASSERT_TRUE(other.Ready());
  ASSERT_TRUE(sysdba.Ready());
  TConnectionChecks& checks = Checks();
  const TDatabase database = Database("other_plus_sysdba");
  EXPECT_TRUE(checks.HasOpenConnections(database));
  checks.DisconnectForeignAttachments(database);
  EXPECT_TRUE(sysdba.Ended());
  EXPECT_TRUE(other.Ended());
  EXPECT_EQ(checks.ListForeignAttachments(database), "");
}

// The server's own attachments (garbage collector, cache writer) have no remote process: never
// counted, deleted or listed.
TEST_F(ConnectionChecks, SystemAttachmentsAreLeftAlone) {
  auto watcher = fbtest::Connect("system_rows");
  const std::string nullProcesses =
      "SELECT COUNT(*) AS N FROM MON$ATTACHMENTS WHERE MON$REMOTE_PROCESS IS NULL AND MON$SYSTEM_FLAG = 1";
  const auto before = fbtest::Column(*watcher, nullProcesses, "N");
  ASSERT_GT(std::stoi(before.at(0).value()), 0);

  THolder foreign("system_rows", "C:\\Fremd\\Fremd.exe");
  ASSERT_TRUE(foreign.Ready());
  TConnectionChecks& checks = Checks();
  const TDatabase database = Database("system_rows");
  {
    auto connection = checks.OpenConnection("system_rows");
    EXPECT_EQ(checks.CountForeignAttachments(*connection), 1);
  }
  EXPECT_EQ(WithoutPorts(checks.ListForeignAttachments(database)), "\n\r127.0.0.1/* : Fremd.exe");
  checks.DisconnectForeignAttachments(database);
  EXPECT_TRUE(foreign.Ended());
  EXPECT_EQ(fbtest::Column(*watcher, nullProcesses, "N"), before);
}

// The list holds each address and process once. Firebird 3 gives every TCP attachment an address of
// its own (with the client's port), so two attachments of one process are two entries; two processes
// whose paths end in the same file name look alike.
TEST_F(ConnectionChecks, ListHoldsEachAddressAndProcessOnce) {
  THolder twice("same_process", "C:\\Fremd\\Doppelt.exe", 2);
  THolder elsewhere("same_process", "D:\\Anders\\Doppelt.exe");
  THolder unixTool("same_process", "/usr/bin/isql-fb");
  ASSERT_TRUE(twice.Ready());
  ASSERT_TRUE(elsewhere.Ready());
  ASSERT_TRUE(unixTool.Ready());
  TConnectionChecks& checks = Checks();
  const TDatabase database = Database("same_process");
  const auto entries = Entries(checks.ListForeignAttachments(database));
  EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()).size(), entries.size());
  EXPECT_EQ(Entries(WithoutPorts(checks.ListForeignAttachments(database))),
            (std::vector<std::string>{"127.0.0.1/* : Doppelt.exe", "127.0.0.1/* : Doppelt.exe",
                                      "127.0.0.1/* : Doppelt.exe", "127.0.0.1/* : isql-fb"}));
  {
    auto connection = checks.OpenConnection("same_process");
    EXPECT_EQ(checks.CountForeignAttachments(*connection), 4);
  }
  checks.DisconnectForeignAttachments(database);
  EXPECT_TRUE(twice.Ended());
  EXPECT_TRUE(elsewhere.Ended());
  EXPECT_TRUE(unixTool.Ended());
}

// A connect that fails passes on from the check with its message; nothing stays attached.
TEST_F(ConnectionChecks, FailedConnectPassesOnWithItsMessage) {
  struct Case {
    const char* name;
    std::string alias;
    std::int32_t port;  // 0: the server's
    std::string installation;
    std::string reason;
  };
  const Case cases[] = {
      {"port without server", "connect_failures", 1, BRANTMOOR_TEST_INSTALLATION, "network"},
      {"missing client library", "connect_failures", 0, BRANTMOOR_TEST_INSTALLATION "-ohne-client",
       "konnte nicht geladen werden"},
      {"unknown alias", "no_such_alias", 0, BRANTMOOR_TEST_INSTALLATION, "no_such_alias"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TConnectionChecks& checks = Checks(kProgram, c.installation, c.port);
    const TDatabase database = Database(c.alias);
    const std::string head = "Verbindung zur Datenbank " + c.alias +
                             " auf 127.0.0.1:" + std::to_string(FInstallation->Port()) + " fehlgeschlagen: ";
    try {
      checks.HasOpenConnections(database);
      ADD_FAILURE() << "the check went through";
    } catch (const EDatabaseError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind(head, 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    EXPECT_THROW(checks.ListForeignAttachments(database), EDatabaseError);
  }
  EXPECT_EQ(AttachmentsOf("connect_failures", kProgram), 0);
}

}  // namespace
