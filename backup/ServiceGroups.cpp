#include "backup/ServiceGroups.h"

#include <vector>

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
std::vector<TGroupService> GroupServices(TServiceGroup AGroup) {
  switch (AGroup) {
    case TServiceGroup::Firebird:
      return {{TRole::Server, "FirebirdServerFenKestrel Zeiterfassung V4"},
              {TRole::Guardian, "FirebirdGuardianFenKestrel Zeiterfassung V4"}};
    case TServiceGroup::Product:
      return {{TRole::MobileService, "FKMobileServiceV4"},
              {TRole::Server, "FKZEFServerV4"},
              {TRole::Guardian, "FKZEFGuardianV4"}};
    default:
      return {{TRole::Server, ""}, {TRole::Guardian, ""}};
  }
}

}  // namespace

TServiceGroups::TServiceGroups(IServiceControl& AControl, IStatusLines& AStatus)
    : FControl(AControl), FStatus(AStatus) {}

std::string TServiceGroups::ServiceGroupCaption(TServiceGroup AGroup) {
  switch (AGroup) {
    case TServiceGroup::Firebird:
      return "Firebird ";
    case TServiceGroup::Product:
      return "FenKestrel ";
    default:
      return "";
  }
}

void TServiceGroups::StartServices(TServiceGroup AGroup) {
  const std::string caption = ServiceGroupCaption(AGroup);
  FStatus.Add("Starte Dienste für " + caption);
  for (const TGroupService& service : GroupServices(AGroup)) {
    StartServiceAndWait(FControl, "", service.Name);
    const std::int32_t state = QueryServiceState(FControl, "", service.Name);
    FStatus.Add(caption + RoleText(service.Role) + ServiceStatusText(state));
  }
  FStatus.Add("");
}

bool TServiceGroups::StopServices(TServiceGroup AGroup) {
  bool result = true;
  const std::string caption = ServiceGroupCaption(AGroup);
  FStatus.Add("Beende Dienste für " + caption);
  for (const TGroupService& service : GroupServices(AGroup)) {
    StopServiceAndWait(FControl, "", service.Name);
    // The fresh state decides, not the wait's own result.
    const std::int32_t state = QueryServiceState(FControl, "", service.Name);
    FStatus.Add(caption + RoleText(service.Role) + ServiceStatusText(state));
    if (state == static_cast<std::int32_t>(ServiceCodes::kRunning)) result = false;
  }
  FStatus.Add("");
  return result;
}
