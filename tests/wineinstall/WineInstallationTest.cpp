// The Windows test installation: its layout tool, its client library as a file, and the client layer of
// the engine against the installation's fbclient.dll, loaded as the program loads Firebird's.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WineInstallation.h"
#include "backup/DatabaseClient.h"
#include "backup/UServiceFunctions.h"
#include "foundation/Exceptions.h"
#include "foundation/UBrandingInfo.h"
#include "foundation/URegistryHelper.h"
#include "platform/DynamicLibrary.h"
#include "tests/support/MonitoringSql.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using wineinstall::TWineInstallation;

constexpr std::int32_t kRunning = 4;
constexpr std::int32_t kNotInstalled = 0;
const std::vector<std::string> kServices = {"FirebirdServerFenKestrel Zeiterfassung V4",
                                            "FirebirdGuardianFenKestrel Zeiterfassung V4",
                                            "FKMobileServiceV4", "FKZEFServerV4", "FKZEFGuardianV4"};
const std::string kProductKey = "SOFTWARE\\Tarnwick software GmbH\\FenKestrel Zeiterfassung\\";
const std::string kProgram = "C:\\Programme\\FenKestrel Zeiterfassung\\V4Brantmoor.exe";

std::vector<std::int32_t> ServiceStates() {
  std::vector<std::int32_t> states;
  for (const std::string& name : kServices) states.push_back(QueryServiceState("", name));
  return states;
}

bool FolderExists(const std::string& APath) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(APath).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A value of the machine's product key as a 64-bit program sees it, below the key path given.
std::string MachineValueIn64BitView(const std::string& AKey, const std::string& AName) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WideFromUtf8(AKey).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                    &key) != ERROR_SUCCESS)
    return "<kein Schlüssel>";
  wchar_t text[MAX_PATH] = {};
  DWORD size = sizeof text - sizeof(wchar_t);
  const LSTATUS status = RegQueryValueExW(key, WideFromUtf8(AName).c_str(), nullptr, nullptr,
                                          reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? Utf8FromWide(text, wcslen(text)) : "<kein Wert>";
}

const std::string kWow64ProductKey =
    "SOFTWARE\\WOW6432Node\\Tarnwick software GmbH\\FenKestrel Zeiterfassung\\";

// --- the layout tool ----------------------------------------------------------------------------------

TEST(WineInstallationLayout, SetsUpAgainAndAgainAndRemovesEverything) {
  const std::string folder = wineinstall::TempFolder() + "brantmoor-layout";
  auto first = std::make_unique<TWineInstallation>(std::vector<std::string>{}, folder);
  ASSERT_TRUE(first->Ready()) << first->Setup.Output;
  // A second setup over the first, as after a test that could not clean up.
  const wineinstall::TRunResult again =
      wineinstall::RunKitProgram("brantmoor_wine_install.exe", {"setup", folder});
  ASSERT_EQ(again.ExitCode, 0u) << again.Output;

  EXPECT_THAT(ServiceStates(), ::testing::Each(kRunning));
  EXPECT_THAT(first->ServicesLog(), ::testing::IsEmpty());  // the log begins after setup
  EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, kProductKey, "Path"), first->Program);
  EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, kProductKey, "DataFolder"), first->Data);
  EXPECT_EQ(TRegistryHelper::ReadKey(HKCU, kProductKey, "DBPfad_Dunmere"),
            "localhost:" + first->Database("Zeiterfassung"));
  EXPECT_EQ(TRegistryHelper::ReadKey(HKCU, kProductKey, "DBPfad_Port"), "3051");
  // Where the product's 32-bit installer has them on 64-bit Windows: the 32-bit view, below WOW6432Node.
  EXPECT_EQ(MachineValueIn64BitView(kWow64ProductKey, "Path"), first->Program);
  EXPECT_EQ(MachineValueIn64BitView(kProductKey, "Path"), "<kein Schlüssel>");
  for (const std::string& file :
       {first->Program + "fbclient.dll", first->Bin + "gfix.exe", first->Bin + "gbak.exe",
        first->Database("Zeiterfassung"), first->Database("Mobil"), first->Database("Archiv")})
    EXPECT_TRUE(standin::FileExists(file)) << file;
  // The alias file is in the ANSI code page, as the product writes it.
  const auto aliases = standin::ReadFileBytes(first->Firebird + "aliases.conf");
  ASSERT_TRUE(aliases);
  EXPECT_THAT(*aliases, HasSubstr("Archiv=" + CodePageFromUtf8(first->Database("Archiv"), CP_ACP) + "\r\n"));
  EXPECT_THAT(*aliases, HasSubstr("Mobil=" + first->Database("Mobil") + " # Mobile Erfassung\r\n"));

  first.reset();  // removes it
  EXPECT_THAT(ServiceStates(), ::testing::Each(kNotInstalled));
  EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, kProductKey, "Path"), "");
  EXPECT_EQ(MachineValueIn64BitView(kWow64ProductKey, "Path"), "<kein Schlüssel>");
  EXPECT_EQ(TRegistryHelper::ReadKey(HKCU, kProductKey, "DBPfad_Port"), "");
  EXPECT_FALSE(FolderExists(folder));
}

// What a running program holds of the installation: neither verb stops, deletes or changes anything
// then, and both work once it is let go.
TEST(WineInstallationLayout, RefusesWhileAFileOrFolderOfItIsInUse) {
  const std::string folder = wineinstall::TempFolder() + "brantmoor-in-use";
  TWineInstallation installation({}, folder);
  ASSERT_TRUE(installation.Ready()) << installation.Setup.Output;
  struct TCase {
    const char* Name;
    std::string Held;
    std::function<std::function<void()>()> Hold;  // gives what lets it go again
  };
  const std::vector<TCase> cases = {
      {"a DLL loaded from it", installation.Program + "fbclient.dll",
       [&] {
         // As the program loads it: the library it imports lies beside it.
         HMODULE module = LoadLibraryExW(WideFromUtf8(installation.Program + "fbclient.dll").c_str(), nullptr,
                                         LOAD_WITH_ALTERED_SEARCH_PATH);
         EXPECT_NE(module, nullptr);
         return std::function<void()>([module] { FreeLibrary(module); });
       }},
      {"a file held open without delete sharing", installation.Database("Mobil"),
       [&] {
         HANDLE file = CreateFileW(WideFromUtf8(installation.Database("Mobil")).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
         EXPECT_NE(file, INVALID_HANDLE_VALUE);
         return std::function<void()>([file] { CloseHandle(file); });
       }},
      {"a process's current folder", installation.Folder,
       [&] {
         wchar_t previous[MAX_PATH] = {};
         GetCurrentDirectoryW(MAX_PATH, previous);
         EXPECT_TRUE(SetCurrentDirectoryW(WideFromUtf8(installation.Folder).c_str()));
         const std::wstring back = previous;
         return std::function<void()>([back] { SetCurrentDirectoryW(back.c_str()); });
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::function<void()> release = c.Hold();
    for (const char* verb : {"setup", "remove"}) {
      const wineinstall::TRunResult refused =
          wineinstall::RunKitProgram("brantmoor_wine_install.exe", {verb, folder});
      EXPECT_EQ(refused.ExitCode, 1u) << verb;
      EXPECT_THAT(refused.Output, HasSubstr(c.Held + " ist in Benutzung (")) << verb;
      EXPECT_THAT(refused.Output, HasSubstr("nichts wird gelöscht")) << verb;
    }
    release();
    EXPECT_THAT(ServiceStates(), ::testing::Each(kRunning));
    EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, kProductKey, "Path"), installation.Program);
    for (const std::string& file :
         {installation.Folder + "Testinstallation.txt", installation.Program + "fbclient.dll",
          installation.Bin + "gbak.exe", installation.State + "server.conf",
          installation.Database("Zeiterfassung"), installation.Database("Mobil")})
      EXPECT_TRUE(standin::FileExists(file)) << file;
  }
  const wineinstall::TRunResult removed =
      wineinstall::RunKitProgram("brantmoor_wine_install.exe", {"remove", folder});
  EXPECT_EQ(removed.ExitCode, 0u) << removed.Output;
  EXPECT_FALSE(FolderExists(folder));
}

// A setup or removal that stopped part-way leaves the mark of the installation: both verbs take it.
TEST(WineInstallationLayout, TakesWhatAnInterruptedSetupOrRemovalLeft) {
  const std::string folder = wineinstall::TempFolder() + "brantmoor-half";
  struct TCase {
    const char* Name;
    std::vector<std::string> Gone;  // below the installation folder
    const char* Verb;
  };
  const std::vector<TCase> cases = {
      {"setup stopped before the server's configuration",
       {"FenKestrel Zeiterfassung\\Firebird\\StandIn"},
       "setup"},
      {"removal stopped part-way", {"FenKestrel Zeiterfassung\\Firebird", "Daten"}, "remove"},
      {"removal stopped near its end", {"FenKestrel Zeiterfassung", "Daten"}, "remove"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto installation = std::make_unique<TWineInstallation>(std::vector<std::string>{}, folder);
    ASSERT_TRUE(installation->Ready()) << installation->Setup.Output;
    // The services may still run from the folder; they are not what is left behind here.
    for (const std::string& gone : c.Gone) {
      std::error_code error;
      std::filesystem::remove_all(std::filesystem::path(WideFromUtf8(installation->Folder + gone)), error);
      ASSERT_FALSE(error) << gone << ": " << error.message();
    }
    ASSERT_FALSE(standin::FileExists(installation->State + "server.conf"));

    const wineinstall::TRunResult taken =
        wineinstall::RunKitProgram("brantmoor_wine_install.exe", {c.Verb, folder});
    EXPECT_EQ(taken.ExitCode, 0u) << taken.Output;
    if (std::string(c.Verb) == "setup") {
      EXPECT_TRUE(standin::FileExists(installation->State + "server.conf"));
      EXPECT_THAT(ServiceStates(), ::testing::Each(kRunning));
    } else {
      EXPECT_FALSE(FolderExists(folder));
      EXPECT_THAT(ServiceStates(), ::testing::Each(kNotInstalled));
      EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, kProductKey, "Path"), "");
    }
  }
}

TEST(WineInstallationLayout, LeavesForeignFoldersAndWrongCallsAlone) {
  const std::string folder = wineinstall::TempFolder() + "brantmoor-foreign";
  CreateDirectoryW(WideFromUtf8(folder).c_str(), nullptr);
  const std::string keep = folder + "\\Bericht.txt";
  ASSERT_TRUE(standin::WriteFileBytes(keep, "bleibt"));

  for (const char* verb : {"setup", "remove"}) {
    const wineinstall::TRunResult refused =
        wineinstall::RunKitProgram("brantmoor_wine_install.exe", {verb, folder});
    EXPECT_EQ(refused.ExitCode, 1u) << verb;
    EXPECT_THAT(refused.Output, HasSubstr("nichts wird gelöscht")) << verb;
    EXPECT_TRUE(standin::FileExists(keep)) << verb;
  }
  EXPECT_EQ(wineinstall::RunKitProgram("brantmoor_wine_install.exe", {"install", folder}).ExitCode, 2u);
  EXPECT_EQ(
      wineinstall::RunKitProgram("brantmoor_wine_install.exe", {"setup", folder, "--unbekannt"}).ExitCode,
      2u);
  DeleteFileW(WideFromUtf8(keep).c_str());
  RemoveDirectoryW(WideFromUtf8(folder).c_str());
}

// --- the client library as a file ------------------------------------------------------------------------

// The names a loaded module exports, from its export directory, in the directory's (sorted) order.
std::vector<std::string> ExportedNames(HMODULE AModule) {
  const auto* base = reinterpret_cast<const unsigned char*>(AModule);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  std::vector<std::string> result;
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    result.emplace_back(reinterpret_cast<const char*>(base + names[i]));
  return result;
}

// fbclient.dll offers the program what a Firebird 2.5 client offers, by the plain names such a client
// exports (also for the __stdcall ones on 32-bit Windows), and no object interface. Like a 2.5 client
// it needs a DLL from its own folder: a plain LoadLibraryW from a program elsewhere does not find it,
// the program's way of loading does.
TEST(StandInClientFile, ExportsTheClassicEntryPointsAndNeedsItsNeighbour) {
  const std::string library = std::string(BRANTMOOR_WINE_KIT) + "fbclient.dll";
  HMODULE plain = LoadLibraryW(WideFromUtf8(library).c_str());
  const DWORD plainError = GetLastError();
  EXPECT_EQ(plain, nullptr);
  EXPECT_EQ(plainError, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  if (plain != nullptr) FreeLibrary(plain);

  TDynamicLibrary loaded;
  std::string error;
  ASSERT_TRUE(loaded.Load(library, error)) << error;
  HMODULE module = GetModuleHandleW(WideFromUtf8(library).c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_THAT(
      ExportedNames(module),
      ElementsAre("fb_interpret", "isc_attach_database", "isc_commit_transaction", "isc_detach_database",
                  "isc_dsql_allocate_statement", "isc_dsql_describe", "isc_dsql_execute",
                  "isc_dsql_execute_immediate", "isc_dsql_fetch", "isc_dsql_free_statement",
                  "isc_dsql_prepare", "isc_interprete", "isc_rollback_transaction", "isc_start_transaction"));
  EXPECT_EQ(loaded.Symbol("fb_get_master_interface"), nullptr);
}

// --- the client layer against the installation's client library ---------------------------------------

class StandInClientLibrary : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Installation.Ready()) << Installation.Setup.Output; }

  TConnectionSettings Settings(const std::string& AAlias) const {
    TConnectionSettings settings;
    settings.ClientLibrary = Installation.Program + "fbclient.dll";
    settings.Server = "localhost";
    settings.Port = 3051;
    settings.Database = AAlias;
    settings.User = "SYSDBA";
    settings.Password = "plumbcart";
    settings.ProcessName = kProgram;
    return settings;
  }

  std::unique_ptr<IDatabaseConnection> Connect(const TConnectionSettings& ASettings) {
    return CreateFirebirdClient()->Connect(ASettings);
  }

  void AddForeign(const std::string& AAlias, const std::string& ALine) {
    standin::AddAttachment(Installation.State, AAlias, *standin::ParseAttachmentLine(ALine));
  }

  // Every row of a query, the named columns of each joined by "|" ("<null>" for null).
  static std::vector<std::string> Rows(IDatabaseConnection& AConnection, const std::string& ASql,
                                       const std::vector<std::string>& AColumns) {
    std::vector<std::string> rows;
    auto query = AConnection.Open(ASql);
    while (query->Next()) {
      std::string row;
      for (const std::string& column : AColumns)
        row += (row.empty() ? "" : "|") + query->FieldByName(column).value_or("<null>");
      rows.push_back(row);
    }
    return rows;
  }

  TWineInstallation Installation;
};

using monitoringsql::kCount;
using monitoringsql::kDelete;
using monitoringsql::kList;
using monitoringsql::kShutdownMode;

// The server learns the database string, the account and the process path the program reports, umlauts
// included; a connection that ends detaches.
TEST_F(StandInClientLibrary, AttachReportsWhatTheProgramSends) {
  TConnectionSettings settings = Settings("Mobil");
  settings.ProcessName = "C:\\Programme\\Zeiterfassung Ä\\V4Brantmoor.exe";
  auto connection = Connect(settings);
  const std::vector<std::string> attached = Installation.ServerLog();
  ASSERT_EQ(attached.size(), 1u);
  const std::vector<std::string> fields = standin::SplitFields(attached[0], '|');
  ASSERT_EQ(fields.size(), 6u) << attached[0];
  EXPECT_EQ(fields[0], "attach");
  EXPECT_THAT(std::vector<std::string>(fields.begin() + 2, fields.end()),
              ElementsAre("localhost/3051:Mobil", "SYSDBA", "plumbcart", settings.ProcessName));

  EXPECT_THAT(Rows(*connection, kShutdownMode, {"MON$SHUTDOWN_MODE"}), ElementsAre("0"));
  connection->Close();
  EXPECT_THAT(Installation.ServerLog(),
              ElementsAre(attached[0], "sql|" + fields[1] + "|" + kShutdownMode, "detach|" + fields[1]));
}

// A process path longer than a parameter block's 255 bytes reaches the server with its end, which names
// the program.
TEST_F(StandInClientLibrary, LongProcessPathKeepsItsEnd) {
  TConnectionSettings settings = Settings("Mobil");
  const std::string tail = "\\Zeiterfassung Ä\\V4Brantmoor.exe";
  settings.ProcessName = "C:\\" + std::string(300, 'x') + tail;
  auto connection = Connect(settings);
  const std::vector<std::string> fields = standin::SplitFields(Installation.ServerLog().at(0), '|');
  ASSERT_EQ(fields.size(), 6u);
  EXPECT_EQ(CodePageFromUtf8(fields[5], CP_ACP).size(), 255u);  // in the ANSI code page the client got
  EXPECT_THAT(fields[5], ::testing::EndsWith(std::string(200, 'x') + tail));
}

// What a real server answers when it refuses, relayed by the client layer with its own head.
TEST_F(StandInClientLibrary, RefusalsCarryFirebirdsOwnText) {
  struct TCase {
    const char* Name;
    std::function<void(TConnectionSettings&)> Change;
    std::string Text;
  };
  const std::vector<TCase> cases = {
      {"unknown alias", [](TConnectionSettings& s) { s.Database = "Lohn"; },
       "I/O error during \"CreateFile (open)\" operation for file \"Lohn\"\n-Error while trying to open "
       "file\n-"},
      // The path goes to the client and its words come back in the ANSI code page.
      {"missing file with umlauts",
       [](TConnectionSettings& s) { s.Database = "C:\\Daten\\März 2022\\Lohn.fdb"; },
       "I/O error during \"CreateFile (open)\" operation for file \"C:\\Daten\\März 2022\\Lohn.fdb\"\n-Error "
       "while trying to open file\n-"},
      {"wrong password", [](TConnectionSettings& s) { s.Password = "falsch"; },
       "Your user name and password are not defined. Ask your database administrator to set up a Firebird "
       "login."},
      {"other port", [](TConnectionSettings& s) { s.Port = 3050; },
       "Unable to complete network request to host \"localhost\".\n-Failed to establish a connection.\n-"},
      {"unknown host", [](TConnectionSettings& s) { s.Server = "zeitserver"; },
       "Unable to complete network request to host \"zeitserver\".\n-Failed to locate host machine."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TConnectionSettings settings = Settings("Zeiterfassung");
    c.Change(settings);
    try {
      Connect(settings);
      ADD_FAILURE() << "attached";
    } catch (const EDatabaseError& error) {
      EXPECT_THAT(error.what(), HasSubstr("fehlgeschlagen: " + c.Text));
    }
  }
  // The server is a Windows service: while it is stopped, nothing answers.
  ASSERT_TRUE(StopServiceAndWait("", kServices[0]));
  EXPECT_THROW(
      {
        try {
          Connect(Settings("Zeiterfassung"));
        } catch (const EDatabaseError& error) {
          EXPECT_THAT(error.what(), HasSubstr("-Failed to establish a connection."));
          throw;
        }
      },
      EDatabaseError);
  ASSERT_TRUE(StartServiceAndWait("", kServices[0]));
  EXPECT_NO_THROW(Connect(Settings("Zeiterfassung")));

  std::size_t refused = 0;
  for (const std::string& line : Installation.ServerLog()) refused += line.rfind("refused|", 0) == 0;
  EXPECT_EQ(refused, cases.size() + 1);
}

// A client older than Firebird 2.0 has no fb_interpret; its isc_interprete gives the same words.
TEST_F(StandInClientLibrary, ClientWithoutFbInterpretGivesTheSameReason) {
  TConnectionSettings settings = Settings("Zeiterfassung");
  settings.Port = 3050;  // three messages: the request, the connection, Windows' reason
  const auto reason = [&] {
    try {
      Connect(settings);
    } catch (const EDatabaseError& error) {
      return std::string(error.what());
    }
    return std::string("attached");
  };
  const std::string withInterpret = reason();
  EXPECT_THAT(withInterpret, HasSubstr("fehlgeschlagen: Unable to complete network request to host "
                                       "\"localhost\".\n-Failed to establish a connection.\n-"));
  ASSERT_TRUE(Installation.ReplaceClientLibrary(std::string(BRANTMOOR_WINE_KIT) +
                                                "fbclient_without_fb_interpret.dll"));
  TDynamicLibrary older;
  std::string error;
  ASSERT_TRUE(older.Load(settings.ClientLibrary, error)) << error;
  ASSERT_EQ(older.Symbol("fb_interpret"), nullptr);
  EXPECT_EQ(reason(), withInterpret);
}

// The three statements of the checks select as their WHERE clauses say, on every attachment of the
// database (also those made through another alias of it); the delete spares the deleting attachment.
TEST_F(StandInClientLibrary, MonitoringStatementsApplyTheirConditions) {
  AddForeign("Zeiterfassung", "SYSDBA|10.0.0.7/4711|C:\\Programme\\Fremd\\Fremd.exe");
  AddForeign("Zeiterfassung", "SYSDBA|10.0.0.7/4711|C:\\Programme\\Fremd\\Fremd.exe");
  AddForeign("Zeiterfassung", "PLANUNG|10.0.0.8/5000|D:\\Planung\\Planer.exe");
  AddForeign("Zeiterfassung", "SYSDBA|10.0.0.9/6000|<null>");
  AddForeign("Zeiterfassung",
             "SYSDBA|10.0.0.5/7000|C:\\Programme\\FenKestrel Zeiterfassung\\V4Brantmoor.exe");
  AddForeign("Zeiterfassung", "SYSDBA|10.0.0.6/8000|C:\\alt\\v4brantmoor.exe");  // LIKE minds the case
  AddForeign("Mobil", "SYSDBA|10.0.0.4/9000|C:\\Mobil\\Sync.exe");               // another database
  auto connection = Connect(Settings("Zeiterfassung"));
  auto foreign = Connect([&] {
    TConnectionSettings settings = Settings("Zeiterfassung");
    settings.ProcessName = "C:\\Werkzeuge\\Abfrage.exe";
    return settings;
  }());

  const std::vector<std::string> counted =
      Rows(*connection, kCount, {"MON$USER", "MON$REMOTE_ADDRESS", "MON$REMOTE_PROCESS", "MON$STATE"});
  EXPECT_THAT(counted,
              ::testing::UnorderedElementsAre("SYSDBA|10.0.0.7/4711|C:\\Programme\\Fremd\\Fremd.exe|0",
                                              "SYSDBA|10.0.0.7/4711|C:\\Programme\\Fremd\\Fremd.exe|0",
                                              "SYSDBA|10.0.0.6/8000|C:\\alt\\v4brantmoor.exe|0",
                                              ::testing::StartsWith("SYSDBA|127.0.0.1/")));
  EXPECT_THAT(counted.back(), ::testing::EndsWith("|C:\\Werkzeuge\\Abfrage.exe|1"));
  EXPECT_THAT(
      Rows(*connection, kList, {"MON$REMOTE_ADDRESS", "MON$REMOTE_PROCESS"}),
      ElementsAre("10.0.0.6/8000|C:\\alt\\v4brantmoor.exe", "10.0.0.7/4711|C:\\Programme\\Fremd\\Fremd.exe",
                  "10.0.0.8/5000|D:\\Planung\\Planer.exe", ::testing::StartsWith("127.0.0.1/")));

  connection->ExecSQL(kDelete);
  // What stays: the null process, the program itself, the other database; the other connection ends.
  std::vector<std::string> left;
  for (const auto& attachment : standin::ReadAttachments(Installation.State, "Zeiterfassung"))
    left.push_back(standin::AttachmentLine(attachment));
  EXPECT_THAT(left,
              ElementsAre("SYSDBA|10.0.0.9/6000|<null>",
                          "SYSDBA|10.0.0.5/7000|C:\\Programme\\FenKestrel Zeiterfassung\\V4Brantmoor.exe"));
  EXPECT_THAT(standin::ReadAttachments(Installation.State, "Mobil"), ::testing::SizeIs(1));
  EXPECT_THROW(foreign->Open(kShutdownMode), EDatabaseError);
  EXPECT_THAT(Rows(*connection, kCount, {"MON$USER"}), ::testing::IsEmpty());
  EXPECT_THAT(Rows(*connection, kList, {"MON$REMOTE_PROCESS"}), ::testing::IsEmpty());
}

// A statement the stand-in does not know is Firebird's syntax error, where the text leaves the known ones.
TEST_F(StandInClientLibrary, OtherStatementsAreSyntaxErrors) {
  auto connection = Connect(Settings("Zeiterfassung"));
  try {
    connection->Open("SELECT * from MON$ATTACHMENT WHERE mon$USER = 'SYSDBA'");
    ADD_FAILURE() << "opened";
  } catch (const EDatabaseError& error) {
    EXPECT_STREQ(
        error.what(),
        "Dynamic SQL Error\n-SQL error code = -104\n-Token unknown - line 1, column 15\n-MON$ATTACHMENT");
  }
  EXPECT_THROW(connection->ExecSQL("DELETE FROM MON$ATTACHMENTS"), EDatabaseError);
  EXPECT_THAT(Rows(*connection, kShutdownMode, {"MON$SHUTDOWN_MODE"}), ElementsAre("0"));
  // The failures ended what they started: the detach, refused while a transaction is open, goes through.
  connection->Close();
  EXPECT_THAT(Installation.ServerLog().back(), ::testing::StartsWith("detach|"));
}

// gfix of the installation changes the state the state query reads; a step named in tools.fail fails
// with Firebird's words and changes nothing.
TEST_F(StandInClientLibrary, ShutdownStateFollowsGfix) {
  const std::string gfix = Installation.Bin + "gfix.exe";
  const std::string database = Installation.Database("Archiv");
  const auto run = [&](std::vector<std::string> ASwitches) {
    ASwitches.insert(ASwitches.end(), {database, "-user", "SYSDBA", "-password", "plumbcart"});
    return wineinstall::RunProgram(gfix, ASwitches);
  };
  const auto state = [&] {
    auto connection = Connect(Settings("Archiv"));
    return Rows(*connection, kShutdownMode, {"MON$SHUTDOWN_MODE"});
  };

  EXPECT_EQ(run({"-shut", "-force", "0"}).ExitCode, 0u);
  EXPECT_THAT(state(), ElementsAre("1"));
  const wineinstall::TRunResult again = run({"-shut", "-force", "0"});
  EXPECT_EQ(again.ExitCode, 1u);
  EXPECT_THAT(again.Output, HasSubstr("Target shutdown mode is invalid for database \"" +
                                      CodePageFromUtf8(database, CP_OEMCP) + "\""));

  standin::WriteFileBytes(Installation.State + "tools.fail", "online Zeiterfassung.fdb\r\n");
  const wineinstall::TRunResult failed = run({"-online"});
  EXPECT_EQ(failed.ExitCode, 1u);
  EXPECT_THAT(failed.Output, HasSubstr("lock time-out on wait transaction\r\n-object "));
  EXPECT_THAT(state(), ElementsAre("1"));

  standin::WriteFileBytes(Installation.State + "tools.fail", "");
  EXPECT_EQ(run({"-online"}).ExitCode, 0u);
  EXPECT_THAT(state(), ElementsAre("0"));
  EXPECT_THAT(Installation.ToolsLog(),
              ElementsAre(::testing::StartsWith("gfix|-shut|-force|0|"), ::testing::StartsWith("gfix|-shut|"),
                          "gfix|-online|" + database + "|-user|SYSDBA|-password|plumbcart",
                          ::testing::StartsWith("gfix|-online|")));
}

}  // namespace
