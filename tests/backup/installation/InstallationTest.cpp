#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "backup/Installation.h"
#include "backup/UBackupHelper.h"
#include "foundation/Exceptions.h"
#include "foundation/UBrandingInfo.h"
#include "platform/posix/HiveFileRegistry.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::HiveFile;
using testsupport::MemoLines;
using testsupport::TempDir;
using testsupport::WriteFile;

const std::string kProductKey = R"(SOFTWARE\Tarnwick software GmbH\FenKestrel Zeiterfassung)";
const std::string kWowKey = R"(SOFTWARE\WOW6432Node\Tarnwick software GmbH\FenKestrel Zeiterfassung)";

std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string Value(const std::string& name, const std::string& text) {
  return "\"" + name + "\"=\"" + Escaped(text) + "\"\r\n";
}

TStringList Aliases(const TInstallation& AInstallation) {
  TStringList aliases;
  for (const TDatabase& database : AInstallation.Databases()) aliases.push_back(database.Alias());
  return aliases;
}

TStringList Files(const TInstallation& AInstallation) {
  TStringList files;
  for (const TDatabase& database : AInstallation.Databases()) files.push_back(database.Datenbank());
  return files;
}

// An installation laid out in a temporary folder, with the two hive files pointing at it.
class DiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetBrandingInfo().SetTyp(2);
    GetBrandingInfo().SetValues();
    install = dir.folder() + "inst/";
    data = dir.folder() + "data/";
  }

  void WriteHives(const std::string& machineBody, const std::string& userBody) {
    WriteFile(dir.path() / "machine.reg", HiveFile(machineBody));
    WriteFile(dir.path() / "user.reg", HiveFile(userBody));
  }

  void StandardHives(const std::string& userValues) {
    WriteHives(
        "[HKEY_LOCAL_MACHINE\\" + kProductKey + "]\r\n" + Value("Path", install) + Value("DataFolder", data),
        "[HKEY_CURRENT_USER\\" + kProductKey + "]\r\n" + userValues);
  }

  void WriteAliases(const std::string& content) { WriteFile(install + "Firebird/aliases.conf", content); }

  // The registry of the two hive files, read anew at every access.
  TRegistryFactory Registry() const {
    const std::string machine = (dir.path() / "machine.reg").string();
    const std::string user = (dir.path() / "user.reg").string();
    return [machine, user] { return CreateHiveFileRegistry(machine, user); };
  }
  TBackupHost Host() const {
    TBackupHost host;
    host.Registry = Registry();
    return host;
  }

  TempDir dir;
  std::string install, data;
  MemoLines memo;
};

TEST_F(DiscoveryTest, HostIsTheTextBeforeTheFirstColon) {
  struct {
    const char* value;
    const char* host;
  } cases[] = {{"dbserver:C:\\Daten\\zeit.fdb", "dbserver"},
               {"C:\\Daten\\zeit.fdb", "C"},
               {"a:b:c", "a"},
               {"ohne Doppelpunkt", ""},
               {" host :x", " host "},
               {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    StandardHives(Value("DBPfad_Dunmere", c.value));
    TInstallation installation(Registry());
    EXPECT_EQ(installation.Server(), c.host);
  }
}

TEST_F(DiscoveryTest, PortIsTheWholeNumberOrTheDefault) {
  struct {
    const char* value;
    std::int32_t port;
  } cases[] = {{"3050", 3050},   {"", 3051}, {"   ", 3051},    {"3050x", 3051}, {"  3055", 3055},
               {"70000", 70000}, {"-1", -1}, {"0x1000", 4096}, {"$BEB", 3051},  {"99999999999", 3051}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    StandardHives(Value("DBPfad_Port", c.value));
    TInstallation installation(Registry());
    EXPECT_EQ(installation.Port(), c.port);
  }
  WriteHives("", "");
  TInstallation missing(Registry());
  EXPECT_EQ(missing.Port(), 3051);
  EXPECT_EQ(missing.Server(), "");
}

TEST_F(DiscoveryTest, AliasLinesAreSplitWithoutTrimming) {
  struct {
    const char* line;
    const char* alias;
    const char* database;
  } cases[] = {
      {"zeit=/daten/zeit.fdb", "zeit", "/daten/zeit.fdb"},
      {"zeit = /daten/zeit.fdb", "zeit ", " /daten/zeit.fdb"},
      {"zeit=/daten/zeit.fdb  # Hauptdatenbank", "zeit", "/daten/zeit.fdb  "},
      {"zeit=/daten/ordner#1/zeit.fdb", "zeit", "/daten/ordner"},
      {"nur ein pfad", "", "nur ein pfad"},
      {"   ", "", "   "},
      {"  # eingerückter Kommentar", "", "  "},
      {"a#b=c", "a#b", ""},
      {"zeit=", "zeit", ""},
      {" [kein Abschnitt]", "", " [kein Abschnitt]"},
      {"=/nur/pfad", "", "/nur/pfad"},
  };
  StandardHives("");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    WriteAliases(std::string(c.line) + "\n");
    TInstallation installation(Registry());
    ASSERT_EQ(installation.Databases().size(), 1u);
    EXPECT_EQ(installation.Databases()[0].Alias(), c.alias);
    EXPECT_EQ(installation.Databases()[0].Datenbank(), c.database);
  }
}

TEST_F(DiscoveryTest, AliasFileKeepsFileOrderAndSkipsOnlyEmptyCommentAndSectionLines) {
  StandardHives("");
  WriteAliases("\xEF\xBB\xBF# Kommentar\r\n[Abschnitt]\r\n\r\neins=/a.fdb\r\nzwei=/b.fdb\neins=/c.fdb");
  TInstallation installation(Registry());
  EXPECT_EQ(Aliases(installation), (TStringList{"eins", "zwei", "eins"}));
  EXPECT_EQ(Files(installation), (TStringList{"/a.fdb", "/b.fdb", "/c.fdb"}));
  const TBackupHelper engine(&memo, Host());
  EXPECT_TRUE(memo.lines.empty());

  WriteAliases("# nur Kommentare\n[x]\n\n");
  TInstallation onlyComments(Registry());
  EXPECT_TRUE(onlyComments.Databases().empty());
}

TEST_F(DiscoveryTest, MissingAliasFileGivesNoDatabasesAndAnUnreadableOneNoEngine) {
  StandardHives("");
  TInstallation missing(Registry());
  EXPECT_TRUE(missing.Databases().empty());

  std::filesystem::create_directories(install + "Firebird/aliases.conf");  // a folder is no alias file
  TInstallation folderOnly(Registry());
  EXPECT_TRUE(folderOnly.Databases().empty());
  std::filesystem::remove(install + "Firebird/aliases.conf");

  // Tests run as root, who reads everything: read as another user a file only root may read.
  WriteAliases("zeit=/x.fdb\n");
  std::filesystem::permissions(install + "Firebird/aliases.conf", std::filesystem::perms::owner_write);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                               std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_exec);
  ASSERT_EQ(seteuid(65534), 0);
  try {
    TBackupHelper engine(&memo, Host());
    ADD_FAILURE() << "an unreadable alias file must not give an engine";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find(install + "Firebird/aliases.conf"), std::string::npos) << e.what();
  }
  ASSERT_EQ(seteuid(0), 0);
}

// Anything at the alias file's place that is no regular file cannot be read: the constructor raises at
// once instead of waiting on a pipe for a writer or reading a device that never ends.
TEST_F(DiscoveryTest, AliasFileThatIsNoRegularFileCannotBeRead) {
  StandardHives("");
  const std::string aliases = install + "Firebird/aliases.conf";
  std::filesystem::create_directories(install + "Firebird");
  int socketFd = -1;
  struct TCase {
    const char* Name;
    std::function<void()> Make;
  };
  const std::vector<TCase> cases = {
      {"named pipe", [&] { ASSERT_EQ(mkfifo(aliases.c_str(), 0666), 0) << std::strerror(errno); }},
      {"link to a named pipe",
       [&] {
         ASSERT_EQ(mkfifo((dir.folder() + "pipe").c_str(), 0666), 0) << std::strerror(errno);
         std::filesystem::create_symlink(dir.folder() + "pipe", aliases);
       }},
      {"link to a device without end", [&] { std::filesystem::create_symlink("/dev/zero", aliases); }},
      {"socket",
       [&] {
         socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         ASSERT_LT(aliases.size(), sizeof address.sun_path);
         std::strcpy(address.sun_path, aliases.c_str());
         ASSERT_EQ(bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
             << std::strerror(errno);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(aliases);
    std::filesystem::remove(dir.folder() + "pipe");
    c.Make();
    // A constructor that waits for ever would hang the test: it gets ten seconds.
    std::packaged_task<std::string()> construct([this] {
      try {
        TBackupHelper engine(&memo, Host());
        return std::string("an engine was made");
      } catch (const EInOutError& e) {
        return std::string(e.what());
      }
    });
    std::future<std::string> outcome = construct.get_future();
    std::thread(std::move(construct)).detach();
    if (outcome.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      std::fprintf(stderr, "%s: the engine's constructor still waits after ten seconds\n", c.Name);
      std::_Exit(1);
    }
    const std::string what = outcome.get();
    EXPECT_NE(what.find("Die Alias-Datei kann nicht gelesen werden: " + aliases), std::string::npos) << what;
    if (socketFd >= 0) close(socketFd);
    socketFd = -1;
  }
}

TEST_F(DiscoveryTest, FoldersComeFromTheProductKeyThenTheWow6432NodeKey) {
  WriteHives("[HKEY_LOCAL_MACHINE\\" + kProductKey + "]\r\n" + Value("Path", "") +
                 "\r\n[HKEY_LOCAL_MACHINE\\" + kWowKey + "]\r\n" + Value("Path", install) +
                 Value("DataFolder", data),
             "");
  WriteAliases("zeit=/x.fdb\n");
  TInstallation installation(Registry());
  EXPECT_EQ(installation.GetProgramPath(), install);
  EXPECT_EQ(installation.GetFirebirdPath(), install + "Firebird/");
  EXPECT_EQ(installation.Databases().size(), 1u);
  EXPECT_EQ(installation.GetBackupPath(), data + "V5_Backup");
}

TEST_F(DiscoveryTest, FirebirdFolderStaysAsFormedWhileTheProgramPathIsFoundLater) {
  WriteHives("", "");
  TInstallation installation(Registry());
  EXPECT_EQ(installation.GetFirebirdPath(), "Firebird/");
  EXPECT_EQ(installation.GetProgramPath(), "");  // not remembered while empty
  StandardHives("");
  EXPECT_EQ(installation.GetProgramPath(), install);
  EXPECT_EQ(installation.GetFirebirdPath(), "Firebird/");
}

TEST_F(DiscoveryTest, BackupFolderDefaultsToTheDataFolderAndFollowsSetBackupPath) {
  WriteHives("[HKEY_LOCAL_MACHINE\\" + kProductKey + "]\r\n" + Value("DataFolder", dir.folder() + "daten"),
             "");
  TBackupHelper engine(&memo, Host());
  EXPECT_EQ(engine.GetBackupPath(), dir.folder() + "datenV5_Backup");  // beside the data folder, not in it
  engine.SetBackupPath("/anderswo");
  EXPECT_EQ(engine.GetBackupPath(), "/anderswo");
  engine.SetBackupPath("");
  EXPECT_EQ(engine.GetBackupPath(), dir.folder() + "datenV5_Backup");
  EXPECT_EQ(&engine.GetErrorMessages(), &engine.GetErrorMessages());
  // The list handed out is the one a run fills (here with the lines of a run that finds no databases).
  const TStringList& errors = engine.GetErrorMessages();
  EXPECT_FALSE(engine.SaveDatabases());
  EXPECT_EQ(errors.size(), 4u);
}

TEST_F(DiscoveryTest, ValuesAreReadUnderTheCurrentBrandOnly) {
  const std::string brand0Key = R"(SOFTWARE\Tarnwick software GmbH\brisolo)";
  WriteHives("[HKEY_LOCAL_MACHINE\\" + brand0Key + "]\r\n" + Value("Path", install),
             "[HKEY_CURRENT_USER\\" + brand0Key + "]\r\n" + Value("DBPfad_Dunmere", "fremd:x") +
                 "\r\n[HKEY_CURRENT_USER\\" + kProductKey + "]\r\n" + Value("DBPfad_Dunmere", "eigen:x") +
                 Value("DBPFAD_Erfassung", "/offline.fdb"));
  TInstallation installation(Registry());
  EXPECT_EQ(installation.Server(), "eigen");
  EXPECT_EQ(installation.GetProgramPath(), "");
  EXPECT_EQ(installation.GetOfflineDBPath(), "/offline.fdb");
}

}  // namespace
