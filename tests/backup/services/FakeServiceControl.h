#pragma once
// A service control manager that plays back a script of status records, for what no real service does
// on demand: a falling check point, a service that never arrives, a facade that throws. It logs every
// call, so tests can see the order of requests, pauses and closes.

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ServiceControl.h"

class TFakeServiceControl : public IServiceControl {
 public:
  static constexpr TServiceHandle kManager = 11;
  static constexpr TServiceHandle kService = 22;

  bool ManagerOpens = true;
  bool ServiceOpens = true;
  bool AcceptsRequest = true;
  // What ControlService writes into the record (accepted or refused).
  std::optional<TServiceStatus> ControlFills;
  // One entry per QueryServiceStatus; nothing is a failed query. The last entry repeats for ever.
  std::deque<std::optional<TServiceStatus>> Queries;
  // Throws from the call whose log entry starts with this text.
  std::string ThrowOn;

  std::vector<std::string> Log;
  std::uint64_t Slept = 0;
  unsigned QueryCount = 0;

  static TServiceStatus Status(std::uint32_t AState, std::uint32_t ACheckPoint = 0,
                               std::uint32_t AWaitHint = 0) {
    TServiceStatus status;
    status.dwCurrentState = AState;
    status.dwCheckPoint = ACheckPoint;
    status.dwWaitHint = AWaitHint;
    return status;
  }

  TServiceHandle OpenSCManagerW(const std::string& AMachineName, std::uint32_t ADesiredAccess) override {
    Note("OpenSCManagerW(" + AMachineName + "," + std::to_string(ADesiredAccess) + ")");
    return ManagerOpens ? kManager : 0;
  }

  TServiceHandle OpenServiceW(TServiceHandle AManager, const std::string& AServiceName,
                              std::uint32_t ADesiredAccess) override {
    Note("OpenServiceW(" + std::to_string(AManager) + "," + AServiceName + "," + Hex(ADesiredAccess) + ")");
    return ServiceOpens ? kService : 0;
  }

  bool ControlService(TServiceHandle AService, std::uint32_t AControl, TServiceStatus& AStatus) override {
    Note("ControlService(" + std::to_string(AService) + "," + std::to_string(AControl) + ")");
    if (ControlFills) AStatus = *ControlFills;
    return AcceptsRequest;
  }

  bool StartServiceW(TServiceHandle AService) override {
    Note("StartServiceW(" + std::to_string(AService) + ")");
    return AcceptsRequest;
  }

  bool QueryServiceStatus(TServiceHandle AService, TServiceStatus& AStatus) override {
    Note("QueryServiceStatus(" + std::to_string(AService) + ")");
    ++QueryCount;
    if (Queries.empty()) return false;
    const std::optional<TServiceStatus> next = Queries.front();
    if (Queries.size() > 1) Queries.pop_front();
    if (!next) return false;
    AStatus = *next;
    return true;
  }

  bool CloseServiceHandle(TServiceHandle AHandle) override {
    Note("CloseServiceHandle(" + std::to_string(AHandle) + ")");
    return true;
  }

  void Sleep(std::uint32_t AMilliseconds) override {
    Slept += AMilliseconds;
    Note("Sleep(" + std::to_string(AMilliseconds) + ")");
  }

  // The clock moves with the pauses and by 1 ms for every status query, as a real query takes time.
  std::uint64_t GetTickCount64() override { return Slept + QueryCount; }

 private:
  static std::string Hex(std::uint32_t AValue) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    do {
      text.insert(text.begin(), digits[AValue % 16]);
      AValue /= 16;
    } while (AValue != 0);
    return "0x" + text;
  }

  void Note(const std::string& AEntry) {
    Log.push_back(AEntry);
    if (!ThrowOn.empty() && AEntry.rfind(ThrowOn, 0) == 0) throw std::runtime_error("fault in " + AEntry);
  }
};
