#pragma once
// The four steps of one database in a run: shut it down, validate and mend it, back it up, bring it
// online. Each step writes its heading into the memo and runs gfix or gbak of the product's Firebird
// through the tool runner, which shows each command line and what the tool printed. What went wrong goes
// into the run's error list: a tool that could not be started, a failed shut-down, backup or reopening,
// damage that the validation found.

#include <set>
#include <string>
#include <vector>

#include "backup/ConnectionChecks.h"
#include "backup/Database.h"
#include "backup/EngineHost.h"
#include "backup/ToolRunner.h"
#include "foundation/StringList.h"

class TMaintenanceCommands {
 public:
  // ARunner: runs the tools; AChecks: the server's word on a database's state; AStatus: the memo and
  // AErrorMessages the run's error list (neither owned); AFirebirdPath: the Firebird folder the tools lie
  // in (below "Bin"); ABackupPath: the folder the backups go to; ADatabases: every database of the run.
  TMaintenanceCommands(TToolRunner& ARunner, TConnectionChecks& AChecks, IStatusLines& AStatus,
                       TStringList& AErrorMessages, std::string AFirebirdPath, std::string ABackupPath,
                       std::vector<TDatabase> ADatabases);

  void ShutDownDatabase(const TDatabase& ADatabase);
  void ValidateAndMendDatabase(const TDatabase& ADatabase);
  void BackupDatabase(const TDatabase& ADatabase);
  void BringDatabaseOnline(const TDatabase& ADatabase);

 private:
  std::string QuotedToolPath(const char* ABaseName) const;

  TToolRunner& FRunner;
  TConnectionChecks& FChecks;
  IStatusLines& FStatus;
  TStringList& FErrorMessages;
  std::string FFirebirdPath;
  std::string FBackupPath;
  std::vector<TDatabase> FDatabases;
  // Backup file paths already written, so that no backup of the run overwrites another.
  std::vector<std::string> FBackupFilesOfRun;
  // Database files whose shut-down failed while the server reported them online: their failing
  // gfix -online says nothing new.
  std::set<std::string> FNeverShutDown;
};
