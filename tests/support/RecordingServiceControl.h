#pragma once
// Passes every call on to a real service control manager and keeps what came back, so tests can see
// the pending states, check points and pauses of a real stop or start.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ServiceControl.h"

class TRecordingServiceControl : public IServiceControl {
 public:
  struct TEvent {
    std::string Call;  // "ControlService", "StartServiceW", "QueryServiceStatus" or "Sleep"
    bool Ok = false;
    TServiceStatus Status;  // the record after the call; the pause for "Sleep" is in dwWaitHint
  };

  explicit TRecordingServiceControl(std::shared_ptr<IServiceControl> AInner) : FInner(std::move(AInner)) {}

  std::vector<TEvent> Events;

  std::size_t Count(const std::string& ACall) const {
    std::size_t count = 0;
    for (const TEvent& event : Events) count += event.Call == ACall;
    return count;
  }

  TServiceHandle OpenSCManagerW(const std::string& AMachineName, std::uint32_t ADesiredAccess) override {
    return FInner->OpenSCManagerW(AMachineName, ADesiredAccess);
  }
  TServiceHandle OpenServiceW(TServiceHandle AManager, const std::string& AServiceName,
                              std::uint32_t ADesiredAccess) override {
    return FInner->OpenServiceW(AManager, AServiceName, ADesiredAccess);
  }
  bool ControlService(TServiceHandle AService, std::uint32_t AControl, TServiceStatus& AStatus) override {
    const bool ok = FInner->ControlService(AService, AControl, AStatus);
    Events.push_back({"ControlService", ok, AStatus});
    return ok;
  }
  bool StartServiceW(TServiceHandle AService) override {
    const bool ok = FInner->StartServiceW(AService);
    Events.push_back({"StartServiceW", ok, {}});
    return ok;
  }
  bool QueryServiceStatus(TServiceHandle AService, TServiceStatus& AStatus) override {
    const bool ok = FInner->QueryServiceStatus(AService, AStatus);
    Events.push_back({"QueryServiceStatus", ok, AStatus});
    return ok;
  }
  bool CloseServiceHandle(TServiceHandle AHandle) override { return FInner->CloseServiceHandle(AHandle); }
  void Sleep(std::uint32_t AMilliseconds) override {
    TServiceStatus pause;
    pause.dwWaitHint = AMilliseconds;
    Events.push_back({"Sleep", true, pause});
    FInner->Sleep(AMilliseconds);
  }
  std::uint64_t GetTickCount64() override { return FInner->GetTickCount64(); }

 private:
  std::shared_ptr<IServiceControl> FInner;
};
