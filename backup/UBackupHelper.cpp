#include "backup/UBackupHelper.h"

#include <chrono>
#include <thread>
#include <utility>

#include "platform/ProcessFacade.h"
#include "platform/ServiceControl.h"

namespace {

// The host with the platform's own parts where it left a member empty. The registry's stays empty:
// the registry helper takes an empty factory for the platform's registry.
TBackupHost WithPlatformDefaults(TBackupHost AHost) {
  if (!AHost.ServiceControl) AHost.ServiceControl = CreatePlatformServiceControl();
  if (!AHost.Processes) AHost.Processes = CreatePlatformProcessFacade();
  if (!AHost.Databases) AHost.Databases = CreateFirebirdClient();
  if (!AHost.Sleep)
    AHost.Sleep = [](std::uint32_t AMilliseconds) {
      std::this_thread::sleep_for(std::chrono::milliseconds(AMilliseconds));
    };
  return AHost;
}

}  // namespace

TBackupHelper::TBackupHelper(IStatusLines* AStatus, TBackupHost AHost)
    : FHost(WithPlatformDefaults(std::move(AHost))),
      FStatus(AStatus),
      FInstallation(FHost.Registry),
      FServiceGroups(*FHost.ServiceControl, *FStatus),
      FConnectionChecks(*FHost.Databases, FInstallation, *FStatus, FHost.ClientProcessName),
      FToolRunner(*FHost.Processes, *FStatus, FHost.ProcessMessages),
      FRun(FInstallation, FServiceGroups, FConnectionChecks, FToolRunner, *FStatus, FErrorMessages,
           FHost.Dialogs, FHost.Sleep) {}

TBackupHelper::~TBackupHelper() = default;

std::string TBackupHelper::GetDataPath() { return FInstallation.GetDataPath(); }

std::string TBackupHelper::GetOfflineDBPath() { return FInstallation.GetOfflineDBPath(); }

TStringList& TBackupHelper::GetErrorMessages() { return FErrorMessages; }

std::string TBackupHelper::GetBackupPath() { return FInstallation.GetBackupPath(); }

void TBackupHelper::SetBackupPath(const std::string& backupPath) { FInstallation.SetBackupPath(backupPath); }

bool TBackupHelper::SaveDatabases() { return FRun.SaveDatabases(); }
