#pragma once
// TBackupHelper: the backup engine as the wizard sees it. Made when the wizard is shown, it finds the
// product's installation (its folders, the host and port of its Firebird server, the databases of its
// alias file); SaveDatabases carries out one whole backup run over them. The parts behind it:
//   TInstallation        what was found (backup/Installation.h)
//   TServiceGroups       stop and start the product's and its Firebird's services (ServiceGroups.h)
//   TConnectionChecks    foreign attachments to the databases (ConnectionChecks.h)
//   TToolRunner          gfix and gbak as child processes, their output in the memo (ToolRunner.h)
//   TMaintenanceCommands the four steps of each database (MaintenanceCommands.h)
//   TBackupRun           the run itself (BackupRun.h)

#include <string>

#include "backup/BackupRun.h"
#include "backup/ConnectionChecks.h"
#include "backup/EngineHost.h"
#include "backup/Installation.h"
#include "backup/ServiceGroups.h"
#include "backup/ToolRunner.h"
#include "foundation/StringList.h"

class TBackupHelper {
 public:
  // AStatus: the status memo the engine writes its log into (not owned, never null). AHost: the outside
  // world; what it leaves empty is the platform's (EngineHost.h). Reads host, port and aliases; an alias
  // file that exists but cannot be read raises EInOutError.
  explicit TBackupHelper(IStatusLines* AStatus, TBackupHost AHost = {});
  ~TBackupHelper();
  TBackupHelper(const TBackupHelper&) = delete;
  TBackupHelper& operator=(const TBackupHelper&) = delete;

  std::string GetDataPath();
  std::string GetOfflineDBPath();
  // The engine's own error list, filled by each run; the caller reads it and never frees it.
  TStringList& GetErrorMessages();
  std::string GetBackupPath();
  void SetBackupPath(const std::string& backupPath);
  // One whole backup run; true when it ended without an error line (TBackupRun::SaveDatabases).
  bool SaveDatabases();

 private:
  TBackupHost FHost;
  IStatusLines* FStatus;
  TInstallation FInstallation;
  TStringList FErrorMessages;
  TServiceGroups FServiceGroups;
  TConnectionChecks FConnectionChecks;
  TToolRunner FToolRunner;
  TBackupRun FRun;
};
