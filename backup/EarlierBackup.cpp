#include "backup/EarlierBackup.h"

#include "platform/FileSystem.h"

namespace {

std::string FailureLine(const char* AWhat, const std::string& AFile, int AError) {
  return std::string("Vorheriges Backup konnte nicht ") + AWhat + " werden: " + AFile + " (" +
         SystemErrorText(AError) + ")";
}

}  // namespace

TEarlierBackup::TEarlierBackup(std::string ABackupFile)
    : FBackupFile(std::move(ABackupFile)), FAside(FBackupFile + ".alt") {}

std::string TEarlierBackup::SetAside() {
  // Left by a run that was cut off: the file under the backup's own name may be torn.
  if (FileExistsAt(FAside)) {
    FHeld = true;
    return "";
  }
  if (!FileExistsAt(FBackupFile)) return "";
  if (const int error = MoveFileAt(FBackupFile, FAside, false))
    return FailureLine("umbenannt", FBackupFile, error);
  FHeld = true;
  return "";
}

std::string TEarlierBackup::Settle(bool ANewBackupIsGood) {
  if (!FHeld) return "";
  FHeld = false;
  if (ANewBackupIsGood) {
    if (const int error = DeleteFileAt(FAside)) return FailureLine("gelöscht", FAside, error);
    return "";
  }
  if (const int error = MoveFileAt(FAside, FBackupFile, true))
    return FailureLine("zurückbenannt", FAside, error);
  return "";
}
