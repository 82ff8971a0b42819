#include "backup/BackupRun.h"

#include <utility>
#include <vector>

#include "backup/MaintenanceCommands.h"
#include "platform/FileSystem.h"

namespace {

constexpr std::uint32_t kPauseAfterDisconnectMs = 3000;
const char* const kCancelled = "Backup wurde abgebrochen!";

}  // namespace

TBackupRun::TBackupRun(TInstallation& AInstallation, TServiceGroups& AServiceGroups,
                       TConnectionChecks& AChecks, TToolRunner& ARunner, IStatusLines& AStatus,
                       TStringList& AErrorMessages, IMessageDialogs* ADialogs,
                       std::function<void(std::uint32_t)> ASleep)
    : FInstallation(AInstallation),
      FServiceGroups(AServiceGroups),
      FChecks(AChecks),
      FRunner(ARunner),
      FStatus(AStatus),
      FErrorMessages(AErrorMessages),
      FDialogs(ADialogs),
      FSleep(std::move(ASleep)) {}

bool TBackupRun::SaveDatabases() {
  FErrorMessages.clear();
  if (FInstallation.Databases().empty()) {
    FErrorMessages.push_back("Keine Datenbanken für ein Backup gefunden.");
    FErrorMessages.push_back("");
    FErrorMessages.push_back("Achtung: Dieses Tool funktioniert nur mit einer Version 4 der Zeiterfassung.");
    FErrorMessages.push_back("Stellen Sie sicher, dass eine Version 4 der Zeiterfassung installiert ist.");
    return false;
  }

  const std::string backupPath = FInstallation.GetBackupPath();
  // One folder, no parents; whether it worked shows later, when gbak writes into it.
  if (!DirectoryExistsAt(backupPath)) CreateDirectoryAt(backupPath);
  FStatus.Add("Pfad zum Firebird-Server: " + FInstallation.GetFirebirdPath());
  FStatus.Add("Sicherungspfad für Datenbanken: " + FInstallation.GetBackupPath());
  FStatus.Add("");

  FServiceGroups.StopServices(TServiceGroup::Product);

  try {
    if (CheckConnections()) {
      if (!FServiceGroups.StopServices(TServiceGroup::Firebird)) {
        // The product stays stopped on purpose: the administrator has to look at the Firebird instance.
        FStatus.Add("Der Firebird-Server konnte nicht beendet werden. Vorgang abgebrochen.");
        return false;
      }
      FStatus.Add("");
      FStatus.Add("Starte Firebird zwecks Überprüfung...");
      FServiceGroups.StartServices(TServiceGroup::Firebird);
      SaveEachDatabase();
    }
  } catch (...) {
    // Never leave the time recording down unannounced: bring the product back, then report the failure.
    FServiceGroups.StartServices(TServiceGroup::Product);
    throw;
  }

  FServiceGroups.StartServices(TServiceGroup::Product);
  FStatus.Add("Sicherung beendet.");
  return FErrorMessages.empty();
}

bool TBackupRun::CheckConnections() {
  // A cancelled question does not end the checks: every further database is asked about as well.
  bool cancelled = false;
  for (const TDatabase& database : FInstallation.Databases())
    if (!ClearForeignAttachments(database)) cancelled = true;
  return !cancelled;
}

bool TBackupRun::ClearForeignAttachments(const TDatabase& ADatabase) {
  if (!FChecks.HasOpenConnections(ADatabase)) return true;
  for (;;) {
    // Asked again after every attempt, also when nothing is left: only a check that finds nothing ends it.
    if (!Agreed("Es bestehen noch Verbindungen zur Datenbank: " + ADatabase.Alias() +
                    ". Stellen Sie sicher, dass kein Zugriff mehr auf die Datenbank besteht. Fortfahren?",
                TMsgDlgType::mtInformation))
      return false;
    if (!FChecks.HasOpenConnections(ADatabase)) return true;
    if (!Agreed("Es wurden noch offene Verbindungen gefunden! Soll versucht werden, die Verbindungen zu "
                "schließen? Es kann dabei zu Fehlern kommen!",
                TMsgDlgType::mtError))
      return false;
    FChecks.DisconnectForeignAttachments(ADatabase);
    FSleep(kPauseAfterDisconnectMs);
    const std::string remaining = FChecks.ListForeignAttachments(ADatabase);
    if (!remaining.empty())
      Ask("Folgende Verbindungen sind noch offen: \n\r" + remaining, TMsgDlgType::mtInformation, mbOK, mbOK);
  }
}

void TBackupRun::SaveEachDatabase() {
  const std::vector<TDatabase>& databases = FInstallation.Databases();
  TMaintenanceCommands steps(FRunner, FChecks, FStatus, FErrorMessages, FInstallation.GetFirebirdPath(),
                             FInstallation.GetBackupPath(), databases);
  for (const TDatabase& database : databases) {
    FStatus.Add("Sichere Datenbank:");
    FStatus.Add(database.Datenbank());
    FStatus.Add("");
    steps.ShutDownDatabase(database);
    steps.ValidateAndMendDatabase(database);
    steps.BackupDatabase(database);
    steps.BringDatabaseOnline(database);
  }
}

bool TBackupRun::Agreed(const std::string& AText, TMsgDlgType AType) {
  if (Ask(AText, AType, mbYes | mbCancel, mbYes) == TModalResult::mrYes) return true;
  FErrorMessages.push_back(kCancelled);
  return false;
}

TModalResult TBackupRun::Ask(const std::string& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                             TMsgDlgBtn ADefault) {
  return FDialogs ? FDialogs->MessageDlg(AText, AType, AButtons, ADefault) : TModalResult::mrNone;
}
