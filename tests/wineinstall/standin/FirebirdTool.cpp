// gfix.exe and gbak.exe of the Windows test installation (one program, told apart by its file name),
// run from <installation>\Firebird\Bin\ against the stand-in databases:
//   gfix -shut [full|single|multi] -force <n> <database> -user <u> -password <p>   shut down (multi by
//   default) gfix -online <database> ...        bring online gfix -v -full <database> ...       validate;
//   gfix -mend -full <database> ...  mend gbak -B [-V] [other switches] <database> <backup file> -user <u>
//   -password <p>
// Each call is logged with its arguments (as CommandLineToArgvW splits them) to StandIn\tools.log.
// The console output is in the OEM code page, as a console program's is; messages with umlauts show the
// conversion. A step named in StandIn\tools.fail prints a Firebird error and exits with 1; the step
// "backup-partial" first writes half of the backup file.

#include <ibase.h>
#include <windows.h>
#include <string>
#include <vector>

#include "FirebirdErrors.h"
#include "StandInFiles.h"

namespace {

using namespace standin;

struct TCall {
  std::string Tool;  // "gfix" or "gbak"
  std::vector<std::string> Switches;
  std::vector<std::string> Files;  // database, then the backup file
  std::string User;
  std::string Password;
  std::string ShutdownMode;  // the word after -shut, when one follows
};

void Write(DWORD AHandle, const std::string& AText) {
  const std::string oem = CodePageFromUtf8(AText, CP_OEMCP);
  DWORD written = 0;
  WriteFile(GetStdHandle(AHandle), oem.data(), static_cast<DWORD>(oem.size()), &written, nullptr);
}

void Say(const std::string& ALine) { Write(STD_OUTPUT_HANDLE, ALine + "\r\n"); }

int Fail(const TCall& ACall, const TErrorVector& AErrors) {
  const std::vector<std::string> messages = StatusMessages(AErrors.Data());
  std::string text;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (ACall.Tool == "gbak")
      text += "gbak: ERROR:" + std::string(i == 0 ? "" : "    ") + messages[i] + "\r\n";
    else
      text += (i == 0 ? "" : "-") + messages[i] + "\r\n";
  }
  if (ACall.Tool == "gbak") text += "gbak:Exiting before completion due to errors\r\n";
  Write(STD_ERROR_HANDLE, text);
  return 1;
}

bool Has(const TCall& ACall, const char* ASwitch) {
  for (const std::string& s : ACall.Switches)
    if (SameTextIgnoringCase(s, ASwitch)) return true;
  return false;
}

TCall Parse(const std::string& ATool, const std::vector<std::string>& AArguments) {
  TCall call;
  call.Tool = ATool;
  for (std::size_t i = 0; i < AArguments.size(); ++i) {
    const std::string& argument = AArguments[i];
    const bool hasValue = i + 1 < AArguments.size();
    if (SameTextIgnoringCase(argument, "-user") && hasValue) {
      call.User = AArguments[++i];
    } else if (SameTextIgnoringCase(argument, "-password") && hasValue) {
      call.Password = AArguments[++i];
    } else if (SameTextIgnoringCase(argument, "-force") && hasValue) {
      call.Switches.push_back(argument);
      ++i;
    } else if (!argument.empty() && argument[0] == '-') {
      call.Switches.push_back(argument);
      if (SameTextIgnoringCase(argument, "-shut") && hasValue && AArguments[i + 1][0] != '-')
        call.ShutdownMode = AArguments[++i];
    } else {
      call.Files.push_back(argument);
    }
  }
  return call;
}

int RunGfix(const TCall& ACall, const std::string& AState, const std::string& ADatabase,
            TDatabaseFile& AContent) {
  std::string step;
  if (Has(ACall, "-shut")) step = "shut";
  if (Has(ACall, "-online")) step = "online";
  if (Has(ACall, "-v")) step = "validate";
  if (Has(ACall, "-mend")) step = "mend";
  if (step.empty())
    return Fail(ACall,
                TErrorVector().Gds(isc_gfix_invalid_sw).Str(ACall.Switches.empty() ? "" : ACall.Switches[0]));
  if (ToolStepFails(AState, step, ADatabase)) {
    if (step == "shut") return Fail(ACall, TErrorVector().Gds(isc_shutfail));
    return Fail(ACall, TErrorVector().Gds(isc_lock_timeout).Gds(isc_obj_in_use).Str(ADatabase));
  }
  if (step == "shut" || step == "online") {
    int target = 0;
    if (step == "shut") {
      const std::string& mode = ACall.ShutdownMode;
      target = SameTextIgnoringCase(mode, "full") ? 3 : SameTextIgnoringCase(mode, "single") ? 2 : 1;
    }
    if (AContent.ShutdownMode == target)
      return Fail(ACall, TErrorVector().Gds(isc_bad_shutdown_mode).Str(ADatabase));
    AContent.ShutdownMode = target;
    WriteDatabaseFile(ADatabase, AContent);
  }
  return 0;  // gfix says nothing when all is well
}

int RunGbak(const TCall& ACall, const std::string& AState, const std::string& ADatabase,
            const TDatabaseFile& AContent) {
  if (!Has(ACall, "-B") || ACall.Files.size() < 2)
    return Fail(ACall,
                TErrorVector().Gds(isc_random).Str("stand-in gbak only backs up: -B <database> <file>"));
  if (AContent.ShutdownMode == 3) return Fail(ACall, TErrorVector().Gds(isc_shutdown).Str(ADatabase));
  const std::string& backupFile = ACall.Files[1];
  const bool verbose = Has(ACall, "-V");
  if (verbose) Say("gbak:Datenbank " + ACall.Files[0] + " für die Sicherung bereit");
  const auto cannotCreate = [&](DWORD AError) {
    return Fail(ACall, TErrorVector()
                           .Gds(isc_io_error)
                           .Str("CreateFile (create)")
                           .Str(backupFile)
                           .Gds(isc_io_create_err)
                           .Win32(static_cast<std::intptr_t>(AError)));
  };
  if (ToolStepFails(AState, "backup", ADatabase)) return cannotCreate(ERROR_ACCESS_DENIED);

  std::string backup = "Firebird-Stand-in-Sicherung\r\ndatabase=" + ACall.Files[0] + "\r\n";
  for (const auto& [table, rows] : AContent.Tables)
    backup += "table=" + table + " " + std::to_string(rows) + "\r\n";
  if (verbose) {
    Say("gbak:Datei " + backupFile + " wird angelegt");
    Say("gbak:Transaktion wird gestartet");
    for (const auto& [table, rows] : AContent.Tables) {
      Say("gbak:    schreibe Daten für Tabelle " + table);
      Say("gbak: Datensätze geschrieben: " + std::to_string(rows));
    }
  }
  // As on a disk that fills up: the first part of the file is written, then a write fails.
  if (ToolStepFails(AState, "backup-partial", ADatabase)) {
    WriteFileBytes(backupFile, backup.substr(0, backup.size() / 2));
    return Fail(ACall, TErrorVector()
                           .Gds(isc_io_error)
                           .Str("WriteFile")
                           .Str(backupFile)
                           .Gds(isc_io_write_err)
                           .Win32(ERROR_DISK_FULL));
  }
  if (!WriteFileBytes(backupFile, backup)) return cannotCreate(GetLastError());
  if (verbose)
    Say("gbak:Datei wird geschlossen, Übertragung abgeschlossen. " + std::to_string(backup.size()) +
        " Bytes geschrieben");
  return 0;
}

}  // namespace

int main() {
  const std::vector<std::string> argv = CommandLineArguments();
  const std::string exe = ExecutablePath();
  const std::string bin = FolderOf(exe);
  const std::string firebird = FolderOf(bin.substr(0, bin.size() - 1));
  const std::string state = StateFolder(firebird);
  std::string tool = exe.substr(bin.size());
  tool = tool.substr(0, tool.find('.'));
  for (char& c : tool) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  std::string line = tool;
  for (std::size_t i = 1; i < argv.size(); ++i) line += "|" + argv[i];
  AppendLine(state + "tools.log", line);

  const TCall call = Parse(tool, std::vector<std::string>(argv.begin() + 1, argv.end()));
  if (call.Files.empty())
    return Fail(call, TErrorVector().Gds(isc_random).Str("please retry, giving a database name"));
  if (call.User.empty() || !Authenticates(ReadServerConfig(state), call.User, call.Password))
    return Fail(call, TErrorVector().Gds(isc_login));
  try {
    TOpenedDatabase database = OpenDatabase(firebird, call.Files[0]);
    return tool == "gbak" ? RunGbak(call, state, database.File, database.Content)
                          : RunGfix(call, state, database.File, database.Content);
  } catch (const TFirebirdError& error) {
    return Fail(call, error.Errors);
  }
}
