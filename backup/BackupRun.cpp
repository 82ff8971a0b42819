#include "backup/UBackupHelper.h"
#include "platform/FileSystem.h"

namespace {

constexpr std::uint8_t kFirebirdGroup = 0;
constexpr std::uint8_t kProductGroup = 1;
constexpr std::uint32_t kPauseAfterDisconnectMs = 3000;
const char* const kCancelled = "Backup wurde abgebrochen!";

}  // namespace

bool TBackupHelper::SaveDatabases() {
  FErrorMessages->clear();
  FBackupFilesOfRun.clear();
  if (FDatenbank->empty()) {
    FErrorMessages->push_back("Keine Datenbanken für ein Backup gefunden.");
    FErrorMessages->push_back("");
    FErrorMessages->push_back("Achtung: Dieses Tool funktioniert nur mit einer Version 4 der Zeiterfassung.");
    FErrorMessages->push_back("Stellen Sie sicher, dass eine Version 4 der Zeiterfassung installiert ist.");
    return false;
  }

  const std::string backupPath = GetBackupPath();
  // One folder, no parents; whether it worked shows later, when gbak writes into it.
  if (!DirectoryExistsAt(backupPath)) CreateDirectoryAt(backupPath);
  FStatus->Add("Pfad zum Firebird-Server: " + GetFirebirdPath());
  FStatus->Add("Sicherungspfad für Datenbanken: " + GetBackupPath());
  FStatus->Add("");

  StopServices(kProductGroup);

  try {
    const auto ask = [this](const std::string& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                            TMsgDlgBtn ADefault) {
      return FHost.Dialogs ? FHost.Dialogs->MessageDlg(AText, AType, AButtons, ADefault) : TModalResult::mrNone;
    };
    bool cancelled = false;
    const int count = static_cast<int>(FDatenbank->size());
    for (int index = 0; index < count; ++index) {
      if (!HasOpenConnections(index)) continue;
      for (;;) {
        const std::string question1 = "Es bestehen noch Verbindungen zur Datenbank: " + (*FAlias)[index] +
                                      ". Stellen Sie sicher, dass kein Zugriff mehr auf die Datenbank besteht. "
                                      "Fortfahren?";
        if (ask(question1, TMsgDlgType::mtInformation, mbYes | mbCancel, mbYes) != TModalResult::mrYes) {
          FErrorMessages->push_back(kCancelled);
          cancelled = true;
          break;
        }
        if (!HasOpenConnections(index)) break;
        const std::string question2 =
            "Es wurden noch offene Verbindungen gefunden! Soll versucht werden, die Verbindungen zu schließen? "
            "Es kann dabei zu Fehlern kommen!";
        if (ask(question2, TMsgDlgType::mtError, mbYes | mbCancel, mbYes) != TModalResult::mrYes) {
          FErrorMessages->push_back(kCancelled);
          cancelled = true;
          break;
        }
        DisconnectForeignAttachments(index);
        Sleep(kPauseAfterDisconnectMs);
        const std::string remaining = ListForeignAttachments(index);
        if (!remaining.empty()) {
          ask("Folgende Verbindungen sind noch offen: \n\r" + remaining, TMsgDlgType::mtInformation, mbOK, mbOK);
        }
      }
    }

    if (!cancelled) {
      if (!StopServices(kFirebirdGroup)) {
        // The product stays stopped on purpose: the administrator has to look at the Firebird instance.
        FStatus->Add("Der Firebird-Server konnte nicht beendet werden. Vorgang abgebrochen.");
        return false;
      }
      FStatus->Add("");
      FStatus->Add("Starte Firebird zwecks Überprüfung...");
      StartServices(kFirebirdGroup);
      for (int index = 0; index < count; ++index) {
        FStatus->Add("Sichere Datenbank:");
        FStatus->Add((*FDatenbank)[index]);
        FStatus->Add("");
        ShutDownDatabase(index);
        ValidateAndMendDatabase(index);
        BackupDatabase(index);
        BringDatabaseOnline(index);
      }
    }
  } catch (...) {
    // Never leave the time recording down unannounced: bring the product back, then report the failure.
    StartServices(kProductGroup);
    throw;
  }

  StartServices(kProductGroup);
  FStatus->Add("Sicherung beendet.");
  return FErrorMessages->empty();
}
