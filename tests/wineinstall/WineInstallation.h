#pragma once
// The test installation as the tests use it: brantmoor_wine_install.exe lays it out (a real child
// process, the same call the Windows demo makes) when the object is made and removes it when it goes.

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WineKitPath.h"
#include "standin/StandInFiles.h"

namespace wineinstall {

// Quotes one argument so that CommandLineToArgvW gives it back unchanged.
inline std::string Quoted(const std::string& AArgument) {
  if (!AArgument.empty() && AArgument.find_first_of(" \t\"") == std::string::npos) return AArgument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : AArgument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

struct TRunResult {
  DWORD ExitCode = 0xFFFFFFFF;
  std::string Output;  // standard output and standard error together
};

// Runs a program with these arguments and waits for it; its output comes as it wrote it (bytes).
inline TRunResult RunProgram(const std::string& AProgram, const std::vector<std::string>& AArguments) {
  TRunResult result;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return result;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  std::string command = Quoted(AProgram);
  for (const std::string& argument : AArguments) command += " " + Quoted(argument);
  std::wstring commandLine = WideFromUtf8(command);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = nullptr;
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                      nullptr, nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (started) {
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0)
      result.Output.append(buffer, read);
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &result.ExitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  CloseHandle(readEnd);
  return result;
}

// A program of the folder the build put the layout tool and the stand-ins in.
inline TRunResult RunKitProgram(const std::string& AProgram, const std::vector<std::string>& AArguments) {
  return RunProgram(std::string(BRANTMOOR_WINE_KIT) + AProgram, AArguments);
}

inline std::string TempFolder() {
  wchar_t temp[MAX_PATH] = {};
  const DWORD length = GetTempPathW(MAX_PATH, temp);
  return Utf8FromWide(temp, length);
}

// A DLL of the other architecture than this process's: Windows' own, from the folder of the other
// bitness (a 32-bit process reaches the 64-bit system folder as "sysnative"). Loading it fails with
// ERROR_BAD_EXE_FORMAT, as a 64-bit client library in a 32-bit program's installation would.
inline std::string OtherArchitectureDll() {
  return sizeof(void*) == 8 ? "C:\\windows\\syswow64\\version.dll" : "C:\\windows\\sysnative\\version.dll";
}

// Windows' reason for a library of the wrong kind, naming the file in place of its placeholder "%1".
inline std::string BadExeFormatReason(const std::string& ALibrary) {
  std::string reason = standin::SystemMessage(ERROR_BAD_EXE_FORMAT);
  const std::size_t at = reason.find("%1");
  if (at != std::string::npos) reason.replace(at, 2, ALibrary);
  return reason;
}

class TWineInstallation {
 public:
  explicit TWineInstallation(const std::vector<std::string>& AOptions = {},
                             const std::string& AFolder = TempFolder() + "brantmoor-installation")
      : Folder(AFolder + "\\"),
        Program(Folder + "FenKestrel Zeiterfassung\\"),
        Firebird(Program + "Firebird\\"),
        Bin(Firebird + "Bin\\"),
        State(standin::StateFolder(Firebird)),
        Data(Folder + "Daten\\") {
    std::vector<std::string> arguments = {"setup", AFolder};
    arguments.insert(arguments.end(), AOptions.begin(), AOptions.end());
    Setup = RunKitProgram("brantmoor_wine_install.exe", arguments);
    FRemoveFolder = AFolder;
  }
  ~TWineInstallation() { RunKitProgram("brantmoor_wine_install.exe", {"remove", FRemoveFolder}); }
  TWineInstallation(const TWineInstallation&) = delete;
  TWineInstallation& operator=(const TWineInstallation&) = delete;

  bool Ready() const { return Setup.ExitCode == 0; }

  // The three databases of the layout, by alias.
  std::string Database(const std::string& AAlias) const {
    if (AAlias == "Archiv") return Data + "Archiv März 2022\\Zeiterfassung.fdb";
    return Data + "Datenbanken\\" + AAlias + ".fdb";
  }
  std::string BackupFolder() const { return Data + "V5_Backup\\"; }
  // The database entry of the alias file, exactly: Mobil's comment leaves a blank behind the path.
  std::string Entry(const std::string& AAlias) const {
    return Database(AAlias) + (AAlias == "Mobil" ? " " : "");
  }
  // Archiv's database file has the name of the first one, so its backup gets "_2".
  std::string BackupFile(const std::string& AAlias) const {
    const char* name = AAlias == "Mobil"    ? "Mobil.fbk"
                       : AAlias == "Archiv" ? "Zeiterfassung_2.fbk"
                                            : "Zeiterfassung.fbk";
    return BackupFolder() + name;
  }

  // The statements the client library was sent through one alias's attachments, in order.
  std::vector<std::string> Statements(const std::string& AAlias) const {
    std::vector<std::string> ids;
    std::vector<std::string> statements;
    for (const std::string& line : ServerLog()) {
      const std::vector<std::string> fields = standin::SplitFields(line, '|');
      if (fields[0] == "attach" && fields[2] == "localhost/3051:" + AAlias) ids.push_back(fields[1]);
      if (fields[0] == "sql" && std::find(ids.begin(), ids.end(), fields[1]) != ids.end())
        statements.push_back(fields[2]);
    }
    return statements;
  }
  // The foreign attachments the alias's database has now, as "user|address|process".
  std::vector<std::string> Attachments(const std::string& AAlias) const {
    std::vector<std::string> lines;
    for (const auto& attachment : standin::ReadAttachments(State, AAlias))
      lines.push_back(standin::AttachmentLine(attachment));
    return lines;
  }

  // Puts another file in the place of the installation's client library.
  bool ReplaceClientLibrary(const std::string& AFile) const {
    return CopyFileW(WideFromUtf8(AFile).c_str(), WideFromUtf8(Program + "fbclient.dll").c_str(), FALSE) !=
           FALSE;
  }

  std::vector<std::string> ServerLog() const { return standin::ReadLines(State + "server.log"); }
  std::vector<std::string> ToolsLog() const { return standin::ReadLines(State + "tools.log"); }
  std::vector<std::string> ServicesLog() const { return standin::ReadLines(State + "services.log"); }

  int ShutdownMode(const std::string& AAlias) const {
    standin::TDatabaseFile content;
    standin::ReadDatabaseFile(Database(AAlias), content);
    return content.ShutdownMode;
  }

  const std::string Folder, Program, Firebird, Bin, State, Data;
  TRunResult Setup;

 private:
  std::string FRemoveFolder;
};

}  // namespace wineinstall
