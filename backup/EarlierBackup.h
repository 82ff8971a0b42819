#pragma once
// The backup that a new one of the same name replaces. gbak writes over its backup file from the first
// byte, and a failed or cut-off gbak leaves a torn file or none: so the earlier backup is kept beside it
// as "<backup file>.alt" until the new one is known good, and put back when it is not. A run that was cut
// off leaves it there; the next run takes it for the last good backup and keeps it.

#include <string>

class TEarlierBackup {
 public:
  explicit TEarlierBackup(std::string ABackupFile);

  // Before gbak. Empty when gbak may write; else the error line why it must not (the earlier backup
  // could not be moved aside and would be overwritten).
  std::string SetAside();
  // After gbak: the earlier backup is removed when the new one is good, and put back in its place when
  // it is not. Empty, or the error line of the step that failed.
  std::string Settle(bool ANewBackupIsGood);

 private:
  std::string FBackupFile;
  std::string FAside;
  bool FHeld = false;  // an earlier backup lies at FAside
};
