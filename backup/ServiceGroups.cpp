// The two fixed groups of services the backup run stops and starts: the product's own Firebird
// instance (group 0) and the product's services (group 1).

#include <vector>

#include "backup/UBackupHelper.h"
#include "backup/UServiceFunctions.h"
#include "platform/ServiceControl.h"

namespace {

enum class TRole { MobileService, Server, Guardian };

struct TGroupService {
  TRole Role;
  const char* Name;
};

// The role's line literal, between caption and state text.
const char* RoleText(TRole ARole) {
  switch (ARole) {
    case TRole::MobileService:
      return " MobileService - Status: ";
    case TRole::Server:
      return " Server - Status: ";
    case TRole::Guardian:
      return " Guardian - Status: ";
  }
  return "";
}

// The services of a group in the order they are handled. A group number without services still
// logs a Server and a Guardian line, with an empty name that no manager knows.
std::vector<TGroupService> GroupServices(std::uint8_t AGroup) {
  switch (AGroup) {
    case 0:
      return {{TRole::Server, "FirebirdServerFenKestrel Zeiterfassung V4"},
              {TRole::Guardian, "FirebirdGuardianFenKestrel Zeiterfassung V4"}};
    case 1:
      return {{TRole::MobileService, "FKMobileServiceV4"},
              {TRole::Server, "FKZEFServerV4"},
              {TRole::Guardian, "FKZEFGuardianV4"}};
    default:
      return {{TRole::Server, ""}, {TRole::Guardian, ""}};
  }
}

}  // namespace

std::string TBackupHelper::ServiceGroupCaption(std::uint8_t AGroup) const {
  switch (AGroup) {
    case 0:
      return "Firebird ";
    case 1:
      return "FenKestrel ";
    default:
      return "";
  }
}

void TBackupHelper::StartServices(std::uint8_t AGroup) {
  IServiceControl& control = ServiceControl();
  const std::string caption = ServiceGroupCaption(AGroup);
  FStatus->Add("Starte Dienste für " + caption);
  for (const TGroupService& service : GroupServices(AGroup)) {
    StartServiceAndWait(control, "", service.Name);
    const std::int32_t state = QueryServiceState(control, "", service.Name);
    FStatus->Add(caption + RoleText(service.Role) + ServiceStatusText(state));
  }
  FStatus->Add("");
}

bool TBackupHelper::StopServices(std::uint8_t AGroup) {
  IServiceControl& control = ServiceControl();
  bool result = true;
  const std::string caption = ServiceGroupCaption(AGroup);
  FStatus->Add("Beende Dienste für " + caption);
  for (const TGroupService& service : GroupServices(AGroup)) {
    StopServiceAndWait(control, "", service.Name);
    // The fresh state decides, not the wait's own result.
    const std::int32_t state = QueryServiceState(control, "", service.Name);
    FStatus->Add(caption + RoleText(service.Role) + ServiceStatusText(state));
    if (state == static_cast<std::int32_t>(ServiceCodes::kRunning)) result = false;
  }
  FStatus->Add("");
  return result;
}

IServiceControl& TBackupHelper::ServiceControl() {
  if (!FHost.ServiceControl) FHost.ServiceControl = CreatePlatformServiceControl();
  return *FHost.ServiceControl;
}
