// The order in which a group's services are touched and logged, against a small manager of known
// services that writes every request and every memo line into one log.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backup/EngineHost.h"
#include "backup/ServiceGroups.h"
#include "platform/ServiceControl.h"

namespace {

using namespace ServiceCodes;
using Log = std::vector<std::string>;

class TGroupManager : public IServiceControl {
 public:
  explicit TGroupManager(Log& ALog) : FLog(ALog) {}

  // Installed services and their states; a stop or start always succeeds at once.
  std::map<std::string, std::uint32_t> States;

  TServiceHandle OpenSCManagerW(const std::string& AMachineName, std::uint32_t) override {
    return AMachineName.empty() ? 1 : 0;
  }
  TServiceHandle OpenServiceW(TServiceHandle, const std::string& AServiceName,
                              std::uint32_t AAccess) override {
    if (!States.count(AServiceName)) return 0;
    FOpen[++FLast] = AServiceName;
    FAccess = AAccess;
    return FLast;
  }
  bool ControlService(TServiceHandle AService, std::uint32_t, TServiceStatus& AStatus) override {
    FLog.push_back("stop " + FOpen[AService] + " " + std::to_string(FAccess));
    std::uint32_t& state = States[FOpen[AService]];
    if (state == kStopped) return false;
    state = kStopped;
    AStatus.dwCurrentState = kStopPending;
    return true;
  }
  bool StartServiceW(TServiceHandle AService) override {
    FLog.push_back("start " + FOpen[AService] + " " + std::to_string(FAccess));
    std::uint32_t& state = States[FOpen[AService]];
    if (state == kRunning) return false;
    state = kRunning;
    return true;
  }
  bool QueryServiceStatus(TServiceHandle AService, TServiceStatus& AStatus) override {
    AStatus = TServiceStatus{};
    AStatus.dwCurrentState = States[FOpen[AService]];
    return true;
  }
  bool CloseServiceHandle(TServiceHandle AHandle) override {
    return AHandle == 1 || FOpen.erase(AHandle) == 1;
  }
  void Sleep(std::uint32_t) override {}
  std::uint64_t GetTickCount64() override { return 0; }

 private:
  Log& FLog;
  std::map<TServiceHandle, std::string> FOpen;
  TServiceHandle FLast = 1;
  std::uint32_t FAccess = 0;
};

class TLoggedMemo : public IStatusLines {
 public:
  explicit TLoggedMemo(Log& ALog) : FLog(ALog) {}
  void Add(const std::string& AEntry) override { FLog.push_back("memo " + AEntry); }

 private:
  Log& FLog;
};

const char* const kServer0 = "FirebirdServerFenKestrel Zeiterfassung V4";
const char* const kGuardian0 = "FirebirdGuardianFenKestrel Zeiterfassung V4";

class ServiceGroupOrder : public ::testing::Test {
 protected:
  Log log;
  TGroupManager manager{log};
  TLoggedMemo memo{log};
  TServiceGroups groups{manager, memo};
};

// Each service is requested, queried and logged before the next one is touched.
TEST_F(ServiceGroupOrder, StopsAndLogsServiceByService) {
  manager.States = {
      {"FKMobileServiceV4", kRunning}, {"FKZEFServerV4", kRunning}, {"FKZEFGuardianV4", kRunning}};
  EXPECT_TRUE(groups.StopServices(TServiceGroup::Product));
  EXPECT_EQ(log, (Log{"memo Beende Dienste für FenKestrel ", "stop FKMobileServiceV4 36",
                      "memo FenKestrel  MobileService - Status: Service beendet", "stop FKZEFServerV4 36",
                      "memo FenKestrel  Server - Status: Service beendet", "stop FKZEFGuardianV4 36",
                      "memo FenKestrel  Guardian - Status: Service beendet", "memo "}));
}

TEST_F(ServiceGroupOrder, StartsAndLogsServiceByService) {
  manager.States = {{kServer0, kStopped}, {kGuardian0, kStopped}};
  groups.StartServices(TServiceGroup::Firebird);
  EXPECT_EQ(log, (Log{"memo Starte Dienste für Firebird ", std::string("start ") + kServer0 + " 983103",
                      "memo Firebird  Server - Status: Service gestartet",
                      std::string("start ") + kGuardian0 + " 983103",
                      "memo Firebird  Guardian - Status: Service gestartet", "memo "}));
}

TEST_F(ServiceGroupOrder, CaptionsOfTheGroups) {
  const struct {
    std::uint8_t group;
    const char* caption;
  } cases[] = {{0, "Firebird "}, {1, "FenKestrel "}, {2, ""}, {255, ""}};
  for (const auto& c : cases)
    EXPECT_EQ(TServiceGroups::ServiceGroupCaption(static_cast<TServiceGroup>(c.group)), c.caption);
}

}  // namespace
