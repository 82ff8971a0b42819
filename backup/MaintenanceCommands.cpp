#include "backup/MaintenanceCommands.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "backup/AdministratorAccount.h"
#include "backup/EarlierBackup.h"
#include "backup/ValidationReport.h"
#include "platform/CommandLineSplit.h"
#include "platform/Executables.h"
#include "platform/FileNameCompare.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

namespace {

// At the end of every argument text: the tools log in as the administrator.
const std::string AccountText =
    std::string(" -user ") + kAdministratorUser + " -password " + kAdministratorPassword;

// No file name holds a quotation mark: an entry with one is a mistake or smuggles switches in, and goes
// to no tool.
bool IsUsableDatabaseEntry(const std::string& AEntry) { return AEntry.find('"') == std::string::npos; }

// The folder part ends at the last backslash, slash or colon: Firebird takes "C:/Daten/kunde.fdb" on
// Windows too, and a backup named "C:/Daten/kunde.fbk" inside the backup folder cannot be written.
std::string DatabaseFileName(const std::string& AEntry) {
  const std::size_t last = AEntry.find_last_of("\\/:");
  return last == std::string::npos ? AEntry : AEntry.substr(last + 1);
}

std::string WithoutExtension(const std::string& AFileName) {
  const std::size_t dot = AFileName.rfind('.');
  return dot == std::string::npos ? AFileName : AFileName.substr(0, dot);
}

// Backup files whose names differ only in case ("Müller", "MÜLLER") are one file on Windows.
bool IsTaken(const std::vector<std::string>& AFiles, const std::string& APath) {
  return std::any_of(AFiles.begin(), AFiles.end(),
                     [&APath](const std::string& AFile) { return SameFileName(AFile, APath); });
}

// The database is named: a missing tool fails every database, and each line must say which one has no backup.
std::string NotStartedLine(const std::string& ATool, const std::string& AEntry) {
  return "Programm konnte nicht gestartet werden: " + ATool + " (Datenbank: " + AEntry + ")";
}

}  // namespace

TMaintenanceCommands::TMaintenanceCommands(TToolRunner& ARunner, TConnectionChecks& AChecks,
                                           IStatusLines& AStatus, TStringList& AErrorMessages,
                                           std::string AFirebirdPath, std::string ABackupPath,
                                           std::vector<TDatabase> ADatabases)
    : FRunner(ARunner),
      FChecks(AChecks),
      FStatus(AStatus),
      FErrorMessages(AErrorMessages),
      FFirebirdPath(std::move(AFirebirdPath)),
      FBackupPath(std::move(ABackupPath)),
      FDatabases(std::move(ADatabases)) {}

// "\"<Firebird folder>Bin<delim><tool>\"", quoted as the runner expects it.
std::string TMaintenanceCommands::QuotedToolPath(const char* ABaseName) const {
  return "\"" + FFirebirdPath + "Bin" + PathDelim() + ExecutableFileName(ABaseName) + "\"";
}

void TMaintenanceCommands::ShutDownDatabase(const TDatabase& ADatabase) {
  const std::string& entry = ADatabase.Datenbank();
  FStatus.Add("Schließe Datenbank: " + entry);
  FNeverShutDown.erase(entry);
  // The first step of every database decides for all four; the error list gets one line for it.
  if (!IsUsableDatabaseEntry(entry)) {
    FErrorMessages.push_back("Ungültiger Datenbankpfad: " + entry);
    return;
  }
  const std::string tool = QuotedToolPath("gfix");
  const TToolRunResult result = FRunner.RunTool(tool, "-shut -force 0 " + QuoteArgument(entry) + AccountText);
  if (!result.Started) {
    FErrorMessages.push_back(NotStartedLine(tool, entry));
    return;
  }
  if (result.ExitCode == 0) return;
  // gfix also fails on a database that is shut down already (left so by a run that was cut off): that
  // one is ready for the steps. Only the server's word on its state tells the two apart.
  const std::optional<int> mode = FChecks.ReadShutdownMode(ADatabase);
  if (mode && *mode > 0) return;
  if (mode) FNeverShutDown.insert(entry);
  FErrorMessages.push_back("Datenbank konnte nicht heruntergefahren werden: " + entry + " (Exit-Code " +
                           std::to_string(result.ExitCode) + ")");
}

void TMaintenanceCommands::ValidateAndMendDatabase(const TDatabase& ADatabase) {
  const std::string& entry = ADatabase.Datenbank();
  FStatus.Add("Reorganisiere Datenbank: " + entry);
  if (!IsUsableDatabaseEntry(entry)) return;
  // Neither run's exit code is a failure of the backup. But the findings that gfix prints say that the
  // database is damaged, and the mend that follows may remove rows to repair it: the administrator
  // must learn of it, and the memo above shows what the tools said.
  const std::string tool = QuotedToolPath("gfix");
  TValidationReport report;
  const TToolRunResult validation =
      FRunner.RunTool(tool, "-v -full " + QuoteArgument(entry) + AccountText,
                      [&report](const std::string& AText) { report.Add(AText); });
  if (!validation.Started) FErrorMessages.push_back(NotStartedLine(tool, entry));
  if (report.ReportsErrors()) FErrorMessages.push_back("Validierung meldet Fehler für Datenbank: " + entry);
  if (!FRunner.RunTool(tool, "-mend -full " + QuoteArgument(entry) + AccountText).Started)
    FErrorMessages.push_back(NotStartedLine(tool, entry));
}

void TMaintenanceCommands::BackupDatabase(const TDatabase& ADatabase) {
  const std::string& entry = ADatabase.Datenbank();
  FStatus.Add("Erstelle Backup für Datenbank: " + entry);
  if (!IsUsableDatabaseEntry(entry)) return;

  std::string folder = FBackupPath;
  if (folder.empty() || folder.back() != PathDelim()) folder += PathDelim();
  const std::string stem = folder + WithoutExtension(DatabaseFileName(entry));
  // Two databases of one run with the same file name must not share a backup file.
  std::string backupFile = stem + ".fbk";
  for (int n = 2; IsTaken(FBackupFilesOfRun, backupFile); ++n)
    backupFile = stem + "_" + std::to_string(n) + ".fbk";
  FBackupFilesOfRun.push_back(backupFile);

  // A database file at the backup's place is no earlier backup: it is neither moved nor removed.
  const bool isADatabase = std::any_of(
      FDatabases.begin(), FDatabases.end(),
      [&backupFile](const TDatabase& AOther) { return SameFileAt(AOther.Datenbank(), backupFile); });
  TEarlierBackup earlier(backupFile);
  if (!isADatabase) {
    const std::string refused = earlier.SetAside();
    if (!refused.empty()) {
      FErrorMessages.push_back(refused);
      return;
    }
  }

  const std::string tool = QuotedToolPath("gbak");
  const TToolRunResult result = FRunner.RunTool(tool, "-B -V -IG -Garbage -limbo " + QuoteArgument(entry) +
                                                          " " + QuoteArgument(backupFile) + AccountText);
  std::vector<std::string> errors;
  if (!result.Started) {
    errors.push_back(NotStartedLine(tool, entry));
  } else {
    if (result.ExitCode != 0)
      errors.push_back("Backup fehlgeschlagen für Datenbank: " + entry + " (Exit-Code " +
                       std::to_string(result.ExitCode) + ")");
    if (FileSizeAt(backupFile) <= 0) errors.push_back("Backupdatei fehlt oder ist leer: " + backupFile);
  }
  const std::string settled = earlier.Settle(errors.empty());
  if (!settled.empty()) errors.push_back(settled);
  FErrorMessages.insert(FErrorMessages.end(), errors.begin(), errors.end());
}

void TMaintenanceCommands::BringDatabaseOnline(const TDatabase& ADatabase) {
  const std::string& entry = ADatabase.Datenbank();
  FStatus.Add("Öffne Datenbank: " + entry);
  if (!IsUsableDatabaseEntry(entry)) return;
  const std::string tool = QuotedToolPath("gfix");
  const TToolRunResult result = FRunner.RunTool(tool, "-online " + QuoteArgument(entry) + AccountText);
  if (!result.Started)
    FErrorMessages.push_back(NotStartedLine(tool, entry));
  else if (result.ExitCode != 0 && FNeverShutDown.count(entry) == 0)
    FErrorMessages.push_back("Datenbank konnte nicht wieder geöffnet werden: " + entry + " (Exit-Code " +
                             std::to_string(result.ExitCode) + ")");
}
