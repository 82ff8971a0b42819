#pragma once
// The maintenance steps of one run as the tests take them: over the databases given, with the tools of a
// Firebird folder and a backup folder of the test's choosing, on an installation that has nothing else.

#include <memory>
#include <string>
#include <vector>

#include "backup/ConnectionChecks.h"
#include "backup/MaintenanceCommands.h"
#include "backup/ToolRunner.h"
#include "platform/ProcessFacade.h"
#include "tests/support/RegistryValues.h"

// Databases of the given files; their aliases are those given, else empty.
inline std::vector<TDatabase> Databases(const std::vector<std::string>& AFiles,
                                        const std::vector<std::string>& AAliases = {}) {
  std::vector<TDatabase> databases;
  for (std::size_t i = 0; i < AFiles.size(); ++i)
    databases.emplace_back(i < AAliases.size() ? AAliases[i] : std::string(), AFiles[i]);
  return databases;
}

class TMaintenanceRun {
 public:
  // AProcesses, AClient: the tools and the server that answers the state query (the platform's, unless
  // given).
  TMaintenanceRun(IStatusLines& AMemo, const std::string& AFirebirdPath, const std::string& ABackupPath,
                  std::vector<TDatabase> ADatabases,
                  std::shared_ptr<IProcessFacade> AProcesses = CreatePlatformProcessFacade(),
                  std::shared_ptr<IDatabaseClient> AClient = CreateFirebirdClient())
      : FProcesses(std::move(AProcesses)),
        FClient(std::move(AClient)),
        FRunner(*FProcesses, AMemo, {}),
        FChecks(*FClient, FInstallation, AMemo, ""),
        FDatabases(ADatabases),
        FSteps(FRunner, FChecks, AMemo, FErrors, AFirebirdPath, ABackupPath, std::move(ADatabases)) {}

  TMaintenanceCommands& Steps() { return FSteps; }
  TStringList& Errors() { return FErrors; }

  // The four steps over every database, as one run takes them.
  void RunSteps() {
    for (const TDatabase& database : FDatabases) {
      FSteps.ShutDownDatabase(database);
      FSteps.ValidateAndMendDatabase(database);
      FSteps.BackupDatabase(database);
      FSteps.BringDatabaseOnline(database);
    }
  }

 private:
  std::shared_ptr<IProcessFacade> FProcesses;
  std::shared_ptr<IDatabaseClient> FClient;
  TInstallation FInstallation{testsupport::InstallationRegistry("")};
  TToolRunner FRunner;
  TConnectionChecks FChecks;
  TStringList FErrors;
  std::vector<TDatabase> FDatabases;
  TMaintenanceCommands FSteps;
};
