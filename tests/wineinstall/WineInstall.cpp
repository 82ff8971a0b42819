// brantmoor_wine_install.exe: lays out a Windows installation of "FenKestrel Zeiterfassung" version 4
// in the Wine prefix it runs in, made of stand-ins, for the tests and the Windows demo; and removes it.
//
//   brantmoor_wine_install.exe setup <folder> [options]
//   brantmoor_wine_install.exe remove <folder>
//
// Run it under Wine (build/windows/wine-run.sh brantmoor_wine_install.exe ...). It takes its stand-ins
// from its own folder (fbclient.dll, icuuc30.dll, brantmoor_standin_tool.exe, brantmoor_test_service.exe,
// all built into build/windows/wineinstall/). <folder> is a Windows path (C:\..., or Z:\... for a Linux
// folder); it must be missing, empty, or an installation laid out before, also one that a setup or removal
// left half made. Setup removes any earlier installation first (services, registry values, the folder), so it
// can run again and again. Before either verb changes anything it checks that no file or folder of the
// installation is in use (a program started from it, a DLL loaded from it, a file held open): then it
// refuses and leaves everything as it is. One installation per prefix: the registry key and the service
// names are fixed.
//
// What setup makes:
//   <folder>\Testinstallation.txt                 the mark of a folder this tool laid out; made first,
//                                                 removed last
//   <folder>\FenKestrel Zeiterfassung\            installation folder, HKLM value "Path"
//       fbclient.dll                              stand-in client library (Firebird's classic API)
//       icuuc30.dll                               the library it imports from its own folder
//       Firebird\aliases.conf                     Zeiterfassung, Mobil (with a comment), Archiv; ANSI
//       Firebird\Bin\gfix.exe, gbak.exe           stand-in tools
//       Firebird\StandIn\                         stand-in server state and logs:
//           server.conf                           port 3051, the Firebird server service, SYSDBA's password
//           <alias>.attachments                   foreign attachments ("user|address|process")
//           tools.fail                            failing tool steps
//           server.log                            attach|id|database|user|password|process, refused|...,
//                                                 sql|id|statement, detach|id
//           tools.log                             gfix|arg|arg...  gbak|arg|arg...
//           services.log                          start|<service> and stop|<service>, from the end of setup
//   <folder>\Daten\                               data folder, HKLM value "DataFolder"
//       Datenbanken\Zeiterfassung.fdb, Datenbanken\Mobil.fdb
//       Archiv März 2022\Zeiterfassung.fdb        same file name as the first: its backup gets "_2"
//   <folder>\Dienste\brantmoor_test_service.exe   the program of the five services
//   HKLM\SOFTWARE\Tarnwick software GmbH\FenKestrel Zeiterfassung\  Path, DataFolder, in the 32-bit view
//                                                   as the product's 32-bit installer writes them (on
//                                                   64-bit Windows below SOFTWARE\WOW6432Node)
//   HKCU\SOFTWARE\Tarnwick software GmbH\FenKestrel Zeiterfassung\  DBPfad_Dunmere
//   ("localhost:<Zeiterfassung.fdb>"),
//                                                                    DBPfad_Port ("3051")
//   services FKZEFServerV4, FKZEFGuardianV4, FKMobileServiceV4, "FirebirdServerFenKestrel Zeiterfassung V4",
//   "FirebirdGuardianFenKestrel Zeiterfassung V4", all running
//
// Options of setup:
//   --foreign <alias>[=<user>|<address>|<process>]  a foreign attachment to the alias's database
//                          (default SYSDBA|10.0.0.7/4711|C:\Programme\Fremd\Fremd.exe; "<null>" for null)
//   --no-aliases           no alias file
//   --missing-database <alias>  the alias stays in the alias file, its database file is not made
//   --fail <step>[=<database file name>]  the tool step fails (shut, validate, mend, backup, online;
//                          backup-partial: gbak writes half of the backup file, then fails as on a full
//                          disk), for every database or for the one of that file name
//   --password <text>      SYSDBA's password at the server (default plumbcart, the one the program uses)
//   --firebird-stop-fails  the Firebird server service refuses to stop
// Exit code 0 when done, 1 on a failure (said on standard error), 2 for a wrong call.

#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "standin/StandInFiles.h"

namespace {

using namespace standin;

const std::string kProductBelowSoftware = "Tarnwick software GmbH\\FenKestrel Zeiterfassung\\";
const std::string kProductKey = "SOFTWARE\\" + kProductBelowSoftware;
const char* const kMark = "Testinstallation.txt";
const char* const kFirebirdServer = "FirebirdServerFenKestrel Zeiterfassung V4";
const std::vector<std::string> kServices = {kFirebirdServer, "FirebirdGuardianFenKestrel Zeiterfassung V4",
                                            "FKMobileServiceV4", "FKZEFServerV4", "FKZEFGuardianV4"};
constexpr DWORD kEndControl = 128;  // the test service's own way to end when it refuses stops

struct TFailure {
  std::string What;
};

[[noreturn]] void Failed(const std::string& AWhat, DWORD AError = GetLastError()) {
  throw TFailure{AWhat + ": " + SystemMessage(AError)};
}

struct TLayout {
  std::string Root, Program, Firebird, Bin, State, Data, Services;
  explicit TLayout(std::string AFolder) {
    if (!AFolder.empty() && AFolder.back() != '\\') AFolder += '\\';
    Root = AFolder;
    Program = Root + "FenKestrel Zeiterfassung\\";
    Firebird = Program + "Firebird\\";
    Bin = Firebird + "Bin\\";
    State = StateFolder(Firebird);
    Data = Root + "Daten\\";
    Services = Root + "Dienste\\";
  }
};

struct TDatabase {
  std::string Alias;
  std::string Folder;  // below the data folder
  std::string File;
  std::string Comment;
  TDatabaseFile Content;
};

std::vector<TDatabase> Databases() {
  return {{"Zeiterfassung",
           "Datenbanken\\",
           "Zeiterfassung.fdb",
           "",
           {0, {{"ZEITBUCHUNGEN", 25}, {"MITARBEITER", 12}}}},
          {"Mobil", "Datenbanken\\", "Mobil.fdb", " # Mobile Erfassung", {0, {{"BUCHUNGEN_MOBIL", 7}}}},
          {"Archiv",
           "Archiv März 2022\\",
           "Zeiterfassung.fdb",
           "",
           {0, {{"ZEITBUCHUNGEN", 1840}, {"MITARBEITER", 9}}}}};
}

struct TOptions {
  std::vector<std::pair<std::string, TForeignAttachment>> Foreign;
  bool NoAliases = false;
  std::vector<std::string> MissingDatabases;
  std::vector<std::string> Failures;
  std::string Password = "plumbcart";
  bool FirebirdStopFails = false;
};

// --- files --------------------------------------------------------------------------------------------

void MakeFolder(const std::string& APath) {
  if (!CreateDirectoryW(WideFromUtf8(APath).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    Failed("Ordner " + APath);
}

void Copy(const std::string& AFrom, const std::string& ATo) {
  if (!CopyFileW(WideFromUtf8(AFrom).c_str(), WideFromUtf8(ATo).c_str(), FALSE)) Failed("Kopie nach " + ATo);
}

void Write(const std::string& APath, const std::string& AContent) {
  if (!WriteFileBytes(APath, AContent)) Failed("Datei " + APath);
}

struct TEntry {
  std::string Path;  // a folder's with its closing backslash
  bool Folder;
};

// What the folder holds, folders with their content before themselves.
std::vector<TEntry> EntriesBelow(const std::string& AFolder) {
  std::vector<TEntry> entries;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW(WideFromUtf8(AFolder + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::string name = Utf8FromWide(found.cFileName, wcslen(found.cFileName));
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      const std::vector<TEntry> inner = EntriesBelow(AFolder + name + "\\");
      entries.insert(entries.end(), inner.begin(), inner.end());
      entries.push_back({AFolder + name + "\\", true});
    } else {
      entries.push_back({AFolder + name, false});
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return entries;
}

// What is missing already is fine; a file a stopping service still holds gets a few tries.
void Delete(const TEntry& AEntry) {
  const std::wstring path = WideFromUtf8(AEntry.Path);
  const auto gone = [] {
    return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
  };
  if (AEntry.Folder) {
    if (!RemoveDirectoryW(path.c_str()) && !gone()) Failed("Löschen von " + AEntry.Path);
    return;
  }
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (DeleteFileW(path.c_str()) || gone()) return;
    Sleep(100);
  }
  Failed("Löschen von " + AEntry.Path);
}

// Why the entry could not be deleted now, or ERROR_SUCCESS (also when it is gone). A program or DLL that runs
// from a file, a handle without delete sharing and a process's current folder all hold it. The file is marked
// for deletion and unmarked again: nothing is deleted.
DWORD DeletionRefusal(const TEntry& AEntry) {
  HANDLE handle = CreateFileW(WideFromUtf8(AEntry.Path).c_str(), DELETE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ERROR_SUCCESS : error;
  }
  DWORD refusal = ERROR_SUCCESS;
  if (!AEntry.Folder) {
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition)) {
      disposition.DeleteFile = FALSE;
      SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    } else {
      refusal = GetLastError();
    }
  }
  CloseHandle(handle);
  return refusal;
}

// Only a missing or empty folder, or one this tool laid out (also half made), may be taken.
void RequireOurs(const TLayout& ALayout) {
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(ALayout.Root).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) throw TFailure{ALayout.Root + " ist eine Datei"};
  // An installation laid out before the mark existed has its server configuration.
  if (FileExists(ALayout.Root + kMark) || FileExists(ALayout.State + "server.conf")) return;
  if (!EntriesBelow(ALayout.Root).empty())
    throw TFailure{ALayout.Root + " ist weder leer noch eine Testinstallation: nichts wird gelöscht"};
}

// Checked before anything is stopped or deleted. The services' program is left out: they are stopped
// before the files go.
void RequireNothingInUse(const TLayout& ALayout, const std::vector<TEntry>& AEntries) {
  for (const TEntry& entry : AEntries) {
    if (entry.Path.rfind(ALayout.Services, 0) == 0 && entry.Path != ALayout.Services) continue;
    const DWORD refusal = DeletionRefusal(entry);
    if (refusal != ERROR_SUCCESS)
      throw TFailure{entry.Path + " ist in Benutzung (" + SystemMessage(refusal) + "): nichts wird gelöscht"};
  }
}

// --- services -----------------------------------------------------------------------------------------

class TServiceManager {
 public:
  TServiceManager() : FHandle(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)) {
    if (!FHandle) Failed("Dienststeuerung");
  }
  ~TServiceManager() { CloseServiceHandle(FHandle); }
  TServiceManager(const TServiceManager&) = delete;
  TServiceManager& operator=(const TServiceManager&) = delete;

  // Stops the service, also one that refuses stops, and deletes it; a missing one is fine.
  void Remove(const std::string& AName) {
    SC_HANDLE service = OpenServiceW(FHandle, WideFromUtf8(AName).c_str(), SERVICE_ALL_ACCESS);
    if (!service) return;
    SERVICE_STATUS status{};
    if (!ControlService(service, SERVICE_CONTROL_STOP, &status))
      ControlService(service, kEndControl, &status);
    if (!WaitFor(service, SERVICE_STOPPED)) {
      SERVICE_STATUS_PROCESS process{};
      DWORD size = 0;
      if (QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&process),
                               sizeof process, &size) &&
          process.dwProcessId != 0) {
        HANDLE handle = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process.dwProcessId);
        if (handle) {
          TerminateProcess(handle, 1);
          WaitForSingleObject(handle, 5000);
          CloseHandle(handle);
        }
      }
    }
    DeleteService(service);
    CloseServiceHandle(service);
  }

  void CreateAndStart(const std::string& AName, const std::string& ACommandLine) {
    SC_HANDLE service = nullptr;
    // A service still marked for deletion refuses a new one of its name for a moment.
    for (int attempt = 0; attempt < 100 && !service; ++attempt) {
      service = CreateServiceW(FHandle, WideFromUtf8(AName).c_str(), WideFromUtf8(AName).c_str(),
                               SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                               SERVICE_ERROR_IGNORE, WideFromUtf8(ACommandLine).c_str(), nullptr, nullptr,
                               nullptr, nullptr, nullptr);
      if (!service && GetLastError() != ERROR_SERVICE_MARKED_FOR_DELETE) Failed("Dienst " + AName);
      if (!service) Sleep(100);
    }
    if (!service) Failed("Dienst " + AName);
    const bool started = StartServiceW(service, 0, nullptr) && WaitFor(service, SERVICE_RUNNING);
    const DWORD error = GetLastError();
    CloseServiceHandle(service);
    if (!started) Failed("Start von " + AName, error);
  }

 private:
  static bool WaitFor(SC_HANDLE AService, DWORD AState) {
    SERVICE_STATUS status{};
    for (int i = 0; i < 200; ++i) {
      if (!QueryServiceStatus(AService, &status)) return false;
      if (status.dwCurrentState == AState) return true;
      Sleep(50);
    }
    return false;
  }

  SC_HANDLE FHandle;
};

// --- registry -----------------------------------------------------------------------------------------

// The product's installer is a 32-bit program: its machine values lie in the 32-bit view. The user's
// software key is one for both views.
REGSAM ViewOf(HKEY ARoot) { return ARoot == HKEY_LOCAL_MACHINE ? KEY_WOW64_32KEY : 0; }

void SetValue(HKEY ARoot, const std::string& AName, const std::string& AText) {
  HKEY key = nullptr;
  LSTATUS result =
      RegCreateKeyExW(ARoot, WideFromUtf8(kProductKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS | ViewOf(ARoot), nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS)
    Failed("Registry-Schlüssel " + std::string(kProductKey), static_cast<DWORD>(result));
  const std::wstring text = WideFromUtf8(AText);
  result =
      RegSetValueExW(key, WideFromUtf8(AName).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) Failed("Registry-Wert " + AName, static_cast<DWORD>(result));
}

// --- the two verbs ------------------------------------------------------------------------------------

void RemoveValues(HKEY ARoot) {
  HKEY software = nullptr;
  if (RegOpenKeyExW(ARoot, L"SOFTWARE", 0, KEY_ALL_ACCESS | ViewOf(ARoot), &software) != ERROR_SUCCESS)
    return;
  RegDeleteTreeW(software, WideFromUtf8(kProductBelowSoftware).c_str());
  RegCloseKey(software);
}

void Remove(const TLayout& ALayout) {
  RequireOurs(ALayout);
  const std::vector<TEntry> entries = EntriesBelow(ALayout.Root);
  RequireNothingInUse(ALayout, entries);
  RequireNothingInUse(ALayout, {{ALayout.Root, true}});
  TServiceManager manager;
  for (const std::string& name : kServices) manager.Remove(name);
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) RemoveValues(root);
  // The mark goes last: a removal that stops part-way leaves a folder that is still known as ours.
  const TEntry mark{ALayout.Root + kMark, false};
  for (const TEntry& entry : entries)
    if (entry.Path != mark.Path) Delete(entry);
  Delete(mark);
  Delete({ALayout.Root, true});
}

void Setup(const TLayout& ALayout, const TOptions& AOptions, const std::string& AKit) {
  Remove(ALayout);
  MakeFolder(ALayout.Root);
  const std::string removal = "brantmoor_wine_install.exe remove " + ALayout.Root;
  Write(ALayout.Root + kMark, "Angelegt von brantmoor_wine_install.exe; entfernen mit: " + removal + "\r\n");
  for (const std::string& folder :
       {ALayout.Program, ALayout.Firebird, ALayout.Bin, ALayout.State, ALayout.Data, ALayout.Services})
    MakeFolder(folder);
  Copy(AKit + "fbclient.dll", ALayout.Program + "fbclient.dll");
  Copy(AKit + "icuuc30.dll", ALayout.Program + "icuuc30.dll");
  Copy(AKit + "brantmoor_standin_tool.exe", ALayout.Bin + "gfix.exe");
  Copy(AKit + "brantmoor_standin_tool.exe", ALayout.Bin + "gbak.exe");
  Copy(AKit + "brantmoor_test_service.exe", ALayout.Services + "brantmoor_test_service.exe");

  std::string aliases = "# Datenbanken der Zeiterfassung\r\n\r\n";
  for (const TDatabase& database : Databases()) {
    const std::string path = ALayout.Data + database.Folder + database.File;
    MakeFolder(ALayout.Data + database.Folder);
    bool missing = false;
    for (const std::string& alias : AOptions.MissingDatabases) missing = missing || alias == database.Alias;
    if (!missing) Write(path, DatabaseFileText(database.Content));
    aliases += database.Alias + "=" + path + database.Comment + "\r\n";
  }
  if (!AOptions.NoAliases) Write(ALayout.Firebird + "aliases.conf", CodePageFromUtf8(aliases, CP_ACP));

  TServerConfig server;
  server.Port = 3051;
  server.Service = kFirebirdServer;
  server.Users = {{"SYSDBA", AOptions.Password}};
  WriteServerConfig(ALayout.State, server);
  for (const auto& [alias, attachment] : AOptions.Foreign) AddAttachment(ALayout.State, alias, attachment);
  std::string failures;
  for (const std::string& failure : AOptions.Failures) failures += failure + "\r\n";
  Write(ALayout.State + "tools.fail", failures);

  SetValue(HKEY_LOCAL_MACHINE, "Path", ALayout.Program);
  SetValue(HKEY_LOCAL_MACHINE, "DataFolder", ALayout.Data);
  SetValue(HKEY_CURRENT_USER, "DBPfad_Dunmere",
           "localhost:" + ALayout.Data + "Datenbanken\\Zeiterfassung.fdb");
  SetValue(HKEY_CURRENT_USER, "DBPfad_Port", "3051");

  // The machine as it runs the product: the Firebird instance first, then the product's services.
  TServiceManager manager;
  for (const std::string& name : kServices) {
    std::string command = "\"" + ALayout.Services + "brantmoor_test_service.exe\" --name \"" + name +
                          "\" --steps 1 --log \"" + ALayout.State + "services.log\"";
    if (AOptions.FirebirdStopFails && name == kFirebirdServer) command += " --refuse-stop";
    manager.CreateAndStart(name, command);
  }
  Write(ALayout.State + "services.log", "");
}

void Print(FILE* AStream, const std::string& AText) { std::fputs((AText + "\n").c_str(), AStream); }

int Usage() {
  Print(stderr,
        "Aufruf: brantmoor_wine_install.exe setup <Ordner> [--foreign <alias>[=<user>|<address>|<process>]]\n"
        "          [--no-aliases] [--missing-database <alias>] [--fail <step>[=<file>]] [--password <text>]\n"
        "          [--firebird-stop-fails]\n"
        "        brantmoor_wine_install.exe remove <Ordner>");
  return 2;
}

}  // namespace

int main() {
  const std::vector<std::string> argv = CommandLineArguments();
  if (argv.size() < 3 || (argv[1] != "setup" && argv[1] != "remove")) return Usage();

  TOptions options;
  for (std::size_t i = 3; i < argv.size(); ++i) {
    const std::string& option = argv[i];
    const bool hasValue = i + 1 < argv.size();
    if (option == "--no-aliases") {
      options.NoAliases = true;
    } else if (option == "--firebird-stop-fails") {
      options.FirebirdStopFails = true;
    } else if (option == "--foreign" && hasValue) {
      const std::string value = argv[++i];
      const auto equals = value.find('=');
      const auto attachment = ParseAttachmentLine(equals == std::string::npos
                                                      ? "SYSDBA|10.0.0.7/4711|C:\\Programme\\Fremd\\Fremd.exe"
                                                      : value.substr(equals + 1));
      if (!attachment) return Usage();
      options.Foreign.emplace_back(value.substr(0, equals), *attachment);
    } else if (option == "--missing-database" && hasValue) {
      options.MissingDatabases.push_back(argv[++i]);
    } else if (option == "--fail" && hasValue) {
      std::string value = argv[++i];
      const auto equals = value.find('=');
      if (equals != std::string::npos) value[equals] = ' ';
      options.Failures.push_back(value);
    } else if (option == "--password" && hasValue) {
      options.Password = argv[++i];
    } else {
      return Usage();
    }
  }
  if (argv[1] == "remove" && argv.size() > 3) return Usage();

  const TLayout layout(argv[2]);
  try {
    if (argv[1] == "remove") {
      Remove(layout);
      Print(stdout, "Testinstallation entfernt: " + layout.Root);
    } else {
      Setup(layout, options, FolderOf(ExecutablePath()));
      Print(stdout, "Testinstallation angelegt: " + layout.Root + "\nProgrammordner: " + layout.Program +
                        "\nDatenordner: " + layout.Data + "\nProtokolle: " + layout.State);
    }
  } catch (const TFailure& failure) {
    Print(stderr, "brantmoor_wine_install: " + failure.What);
    return 1;
  }
  return 0;
}
