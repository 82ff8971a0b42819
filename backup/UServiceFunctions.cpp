#include "backup/UServiceFunctions.h"

#include <algorithm>

#include <memory>
#include <utility>

#include "platform/ServiceControl.h"

namespace {

constexpr std::uint32_t kManagerAccess = 0x0001;  // SC_MANAGER_CONNECT
constexpr std::uint32_t kStopAccess = 0x0024;     // SERVICE_STOP | SERVICE_QUERY_STATUS
constexpr std::uint32_t kStartAccess = 0xF003F;   // what the product has always opened a start with
constexpr std::uint32_t kQueryAccess = 0x0004;    // SERVICE_QUERY_STATUS

// The service control manager's own ending conditions (target state, failed query, falling check
// point) leave a service that stays pending forever waited for without end. So a wait also gives up
// once a minute has passed on the steady clock, also for a service that reports a hint of 0 and is
// queried without a pause. A hint is slept as reported, but never past the minute, so no single hint
// can hold the wizard longer. Giving up counts as not arriving.
constexpr std::uint64_t kWaitBudgetMs = 60000;

void WaitForState(IServiceControl& AControl, TServiceHandle AService, TServiceStatus& AStatus,
                  std::uint32_t ATarget) {
  const std::uint64_t start = AControl.GetTickCount64();
  while (AStatus.dwCurrentState != ATarget) {
    const std::uint64_t elapsed = AControl.GetTickCount64() - start;
    if (elapsed >= kWaitBudgetMs) return;
    const std::uint32_t checkPoint = AStatus.dwCheckPoint;
    const auto pause = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(AStatus.dwWaitHint, kWaitBudgetMs - elapsed));
    AControl.Sleep(pause);
    if (!AControl.QueryServiceStatus(AService, AStatus)) return;
    if (AStatus.dwCheckPoint < checkPoint) return;
  }
}

// Closes a manager or service handle when it goes out of scope, on every path; a service handle is
// declared after its manager's, so it is closed first.
class THandleGuard {
 public:
  THandleGuard(IServiceControl& AControl, TServiceHandle AHandle) : FControl(AControl), FHandle(AHandle) {}
  ~THandleGuard() {
    if (FHandle == 0) return;
    try {
      FControl.CloseServiceHandle(FHandle);
    } catch (...) {
    }
  }
  THandleGuard(const THandleGuard&) = delete;
  THandleGuard& operator=(const THandleGuard&) = delete;
  TServiceHandle Get() const { return FHandle; }

 private:
  IServiceControl& FControl;
  TServiceHandle FHandle;
};

enum class TRequest { Stop, Start };

bool RequestAndWait(IServiceControl& AControl, const std::string& AMachineName,
                    const std::string& AServiceName, TRequest ARequest) {
  const std::uint32_t target = ARequest == TRequest::Stop ? ServiceCodes::kStopped : ServiceCodes::kRunning;
  TServiceStatus status;
  try {
    const THandleGuard manager(AControl, AControl.OpenSCManagerW(AMachineName, kManagerAccess));
    if (manager.Get() == 0) return false;
    const THandleGuard service(
        AControl, AControl.OpenServiceW(manager.Get(), AServiceName,
                                        ARequest == TRequest::Stop ? kStopAccess : kStartAccess));
    if (service.Get() == 0) return false;
    // A refused request is neither queried nor waited for; the record keeps what the refusal left.
    const bool accepted = ARequest == TRequest::Stop
                              ? AControl.ControlService(service.Get(), ServiceCodes::kControlStop, status)
                              : AControl.StartServiceW(service.Get());
    if (accepted && AControl.QueryServiceStatus(service.Get(), status))
      WaitForState(AControl, service.Get(), status, target);
  } catch (...) {
    // Nothing reaches the caller; the record tells what was reached.
  }
  return status.dwCurrentState == target;
}

template <typename TFunction>
auto WithPlatformControl(TFunction AFunction) -> decltype(AFunction(std::declval<IServiceControl&>())) {
  try {
    const std::shared_ptr<IServiceControl> control = CreatePlatformServiceControl();
    return AFunction(*control);
  } catch (...) {
    return {};
  }
}

}  // namespace

std::string ServiceStatusText(std::int32_t AState) {
  switch (AState) {
    case -1:
      return "Service konnte nicht geöffnet werden";
    case 0:
      return "Service nicht installiert";
    case 1:
      return "Service beendet";
    case 2:
      return "Service wird gestartet";
    case 3:
      return "Service wird beendet";
    case 4:
      return "Service gestartet";
    case 5:
      return "Service wird fortgesetzt";
    case 6:
      return "Service wird pausiert";
    case 7:
      return "Service pausiert";
    default:
      return "Service-Status unbekannt: " + std::to_string(AState);
  }
}

bool StopServiceAndWait(IServiceControl& AControl, const std::string& AMachineName,
                        const std::string& AServiceName) {
  return RequestAndWait(AControl, AMachineName, AServiceName, TRequest::Stop);
}

bool StopServiceAndWait(const std::string& AMachineName, const std::string& AServiceName) {
  return WithPlatformControl(
      [&](IServiceControl& AControl) { return StopServiceAndWait(AControl, AMachineName, AServiceName); });
}

bool StartServiceAndWait(IServiceControl& AControl, const std::string& AMachineName,
                         const std::string& AServiceName) {
  return RequestAndWait(AControl, AMachineName, AServiceName, TRequest::Start);
}

bool StartServiceAndWait(const std::string& AMachineName, const std::string& AServiceName) {
  return WithPlatformControl(
      [&](IServiceControl& AControl) { return StartServiceAndWait(AControl, AMachineName, AServiceName); });
}

std::int32_t QueryServiceState(IServiceControl& AControl, const std::string& AMachineName,
                               const std::string& AServiceName) {
  std::int32_t result = 0;
  try {
    const THandleGuard manager(AControl, AControl.OpenSCManagerW(AMachineName, kManagerAccess));
    if (manager.Get() == 0) return 0;
    const THandleGuard service(AControl, AControl.OpenServiceW(manager.Get(), AServiceName, kQueryAccess));
    if (service.Get() == 0) return 0;
    TServiceStatus status;
    if (AControl.QueryServiceStatus(service.Get(), status))
      result = static_cast<std::int32_t>(status.dwCurrentState);
  } catch (...) {
    // Dropped: the result is what was read so far.
  }
  return result;
}

std::int32_t QueryServiceState(const std::string& AMachineName, const std::string& AServiceName) {
  return WithPlatformControl(
      [&](IServiceControl& AControl) { return QueryServiceState(AControl, AMachineName, AServiceName); });
}
