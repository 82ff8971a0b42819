#pragma once
// The backup engine: discovery of the product's folders, host, port and databases, the service
// groups, the connection checks, the tool runs and the whole backup run.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backup/EngineHost.h"
#include "foundation/StringList.h"

class IDatabaseConnection;

// What one tool run did; the memo entries are the same whatever it says.
struct TToolRunResult {
  bool Started = false;        // the child process could be created
  std::uint32_t ExitCode = 0;  // valid only when Started
};

class TBackupHelper {
 public:
  // Fields in declaration order; the engine owns the three lists, never the memo.
  std::string FDataPath;
  std::string FOfflineDBPath;
  std::string FBackupPath;
  std::string FProgramPath;
  std::string FFirebirdPath;
  std::string FServer;
  std::int32_t FPort = 0;
  IStatusLines* FStatus = nullptr;
  std::unique_ptr<TStringList> FDatenbank;
  std::unique_ptr<TStringList> FAlias;
  std::unique_ptr<TStringList> FErrorMessages;

  // Reads host, port and aliases; an alias file that exists but cannot be read raises EInOutError.
  explicit TBackupHelper(IStatusLines* AStatus, TBackupHost AHost = {});
  ~TBackupHelper();
  TBackupHelper(const TBackupHelper&) = delete;
  TBackupHelper& operator=(const TBackupHelper&) = delete;

  std::string GetDataPath();
  std::string GetOfflineDBPath();
  TStringList& GetErrorMessages();
  std::string GetBackupPath();
  void SetBackupPath(const std::string& backupPath);
  bool SaveDatabases();

 private:
  friend class TBackupHelperTestAccess;

  // Discovery (UBackupHelper.cpp).
  std::string GetProgramPath();
  std::string GetFirebirdPath();
  void ReadAliases();
  std::string ReadUserRegistryValue(const std::string& AKeyPath, const std::string& AValueName);
  std::string ProductRegistryKey() const;

  // Service groups (ServiceGroups.cpp).
  std::string ServiceGroupCaption(std::uint8_t AGroup) const;
  void StartServices(std::uint8_t AGroup);
  bool StopServices(std::uint8_t AGroup);

  // Open-connection checks (ConnectionChecks.cpp).
  std::unique_ptr<IDatabaseConnection> OpenConnection(const std::string& AAlias);
  int CountForeignAttachments(IDatabaseConnection& AConnection);
  bool HasOpenConnections(int AIndex);
  void DisconnectForeignAttachments(int AIndex);
  std::string ListForeignAttachments(int AIndex);
  // The shut-down mode the server reports for the alias at AIndex (0 online; 1 multi-user, 2 single-user,
  // 3 full shut-down); nullopt when it cannot be read.
  std::optional<int> ReadShutdownMode(int AIndex);

  // Tool runner (ToolRunner.cpp) and maintenance steps (MaintenanceCommands.cpp).
  // AOnOutput, when given, sees the tool's output as the memo gets it, block by block.
  TToolRunResult RunTool(const std::string& AToolPath, const std::string& AArguments,
                         const std::function<void(const std::string&)>& AOnOutput = {});
  void ShutDownDatabase(int AIndex);
  void ValidateAndMendDatabase(int AIndex);
  void BackupDatabase(int AIndex);
  void BringDatabaseOnline(int AIndex);

  // Host seams, resolved to the platform's implementations when empty.
  IServiceControl& ServiceControl();
  IProcessFacade& Processes();
  IDatabaseClient& Databases();
  void ProcessMessages();
  void Sleep(std::uint32_t AMilliseconds);

  TBackupHost FHost;
  // Backup file paths already written in the current run, so that no backup overwrites another.
  std::vector<std::string> FBackupFilesOfRun;
  // Databases whose shut-down failed while the server reported them online: their failing
  // gfix -online says nothing new.
  std::set<int> FNeverShutDown;
};
