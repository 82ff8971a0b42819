// The stop, start and query algorithms against a scripted manager: call order, access rights, the
// ending conditions of a wait and its overall bound.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backup/UServiceFunctions.h"
#include "tests/backup/services/FakeServiceControl.h"

namespace {

using namespace ServiceCodes;
using Fake = TFakeServiceControl;
using Log = std::vector<std::string>;

TEST(ServiceStatusText, GivesTheTextOfEveryState) {
  const struct {
    std::int32_t state;
    const char* text;
  } cases[] = {
      {-1, "Service konnte nicht geöffnet werden"},
      {0, "Service nicht installiert"},
      {1, "Service beendet"},
      {2, "Service wird gestartet"},
      {3, "Service wird beendet"},
      {4, "Service gestartet"},
      {5, "Service wird fortgesetzt"},
      {6, "Service wird pausiert"},
      {7, "Service pausiert"},
      {8, "Service-Status unbekannt: 8"},
      {-2, "Service-Status unbekannt: -2"},
      {1066, "Service-Status unbekannt: 1066"},
      {INT32_MIN, "Service-Status unbekannt: -2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(ServiceStatusText(c.state), c.text) << c.state;
}

TEST(StopServiceAndWait, StopsWithTheRightsAndOrderOfTheManager) {
  Fake fake;
  fake.ControlFills = Fake::Status(kStopPending, 1, 250);
  fake.Queries = {Fake::Status(kStopPending, 1, 250), Fake::Status(kStopPending, 2, 40),
                  Fake::Status(kStopped)};
  EXPECT_TRUE(StopServiceAndWait(fake, "", "Some Service"));
  EXPECT_EQ(fake.Log, (Log{"OpenSCManagerW(,1)", "OpenServiceW(11,Some Service,0x24)", "ControlService(22,1)",
                           "QueryServiceStatus(22)", "Sleep(250)", "QueryServiceStatus(22)", "Sleep(40)",
                           "QueryServiceStatus(22)", "CloseServiceHandle(22)", "CloseServiceHandle(11)"}));
}

TEST(StartServiceAndWait, StartsWithTheRightsAndOrderOfTheManager) {
  Fake fake;
  fake.Queries = {Fake::Status(kStartPending, 1, 30), Fake::Status(kRunning)};
  EXPECT_TRUE(StartServiceAndWait(fake, "", "Svc"));
  EXPECT_EQ(fake.Log, (Log{"OpenSCManagerW(,1)", "OpenServiceW(11,Svc,0xF003F)", "StartServiceW(22)",
                           "QueryServiceStatus(22)", "Sleep(30)", "QueryServiceStatus(22)",
                           "CloseServiceHandle(22)", "CloseServiceHandle(11)"}));
}

TEST(StopServiceAndWait, AServiceStoppedAtTheFirstQueryIsNotWaitedFor) {
  Fake fake;
  fake.Queries = {Fake::Status(kStopped, 0, 5000)};
  EXPECT_TRUE(StopServiceAndWait(fake, "", "Svc"));
  EXPECT_EQ(fake.Slept, 0u);
  EXPECT_EQ(fake.QueryCount, 1u);
}

// A refused request: no query and no wait; the verdict is whatever the refusal left in the record.
TEST(StopServiceAndWait, ARefusedRequestIsNeitherQueriedNorWaitedFor) {
  const struct {
    const char* what;
    bool stop;
    std::optional<TServiceStatus> fills;
    bool expected;
  } cases[] = {
      {"stop of a stopped service, record filled", true, Fake::Status(kStopped), true},
      {"stop refused, record left empty", true, std::nullopt, false},
      {"stop refused while running", true, Fake::Status(kRunning), false},
      {"start of a running service", false, std::nullopt, false},
  };
  for (const auto& c : cases) {
    Fake fake;
    fake.AcceptsRequest = false;
    fake.ControlFills = c.fills;
    fake.Queries = {Fake::Status(c.stop ? kStopped : kRunning)};
    const bool result = c.stop ? StopServiceAndWait(fake, "", "Svc") : StartServiceAndWait(fake, "", "Svc");
    EXPECT_EQ(result, c.expected) << c.what;
    EXPECT_EQ(fake.QueryCount, 0u) << c.what;
    EXPECT_EQ(fake.Slept, 0u) << c.what;
    EXPECT_EQ(fake.Log.back(), "CloseServiceHandle(11)") << c.what;
  }
}

TEST(StopServiceAndWait, NoRequestWhenManagerOrServiceCannotBeOpened) {
  Fake noManager;
  noManager.ManagerOpens = false;
  EXPECT_FALSE(StopServiceAndWait(noManager, "", "Svc"));
  EXPECT_EQ(noManager.Log, (Log{"OpenSCManagerW(,1)"}));

  Fake noService;
  noService.ServiceOpens = false;
  EXPECT_FALSE(StartServiceAndWait(noService, "", "Svc"));
  EXPECT_EQ(noService.Log,
            (Log{"OpenSCManagerW(,1)", "OpenServiceW(11,Svc,0xF003F)", "CloseServiceHandle(11)"}));
}

// How a wait ends: the check point compared unsigned, a failed query, the target.
TEST(StopServiceAndWait, EndsTheWaitAtAFallingCheckPointOrAFailedQuery) {
  const struct {
    const char* what;
    std::deque<std::optional<TServiceStatus>> queries;
    bool expected;
    unsigned queryCount;
  } cases[] = {
      {"falling check point, still pending",
       {Fake::Status(kStopPending, 5, 10), Fake::Status(kStopPending, 4, 10), Fake::Status(kStopped)},
       false,
       2},
      {"falling check point that already shows the target",
       {Fake::Status(kStopPending, 5, 10), Fake::Status(kStopped, 0, 0), Fake::Status(kRunning)},
       true,
       2},
      {"back to running with check point 0",
       {Fake::Status(kStopPending, 1, 10), Fake::Status(kRunning, 0, 0), Fake::Status(kStopped)},
       false,
       2},
      {"an equal check point goes on",
       {Fake::Status(kStopPending, 3, 10), Fake::Status(kStopPending, 3, 10), Fake::Status(kStopped)},
       true,
       3},
      {"check point 0x80000000 is larger than 1, not negative",
       {Fake::Status(kStopPending, 1, 10), Fake::Status(kStopPending, 0x80000000u, 10),
        Fake::Status(kStopped)},
       true,
       3},
      {"check point falls from 0xFFFFFFFF to 1",
       {Fake::Status(kStopPending, 0xFFFFFFFFu, 10), Fake::Status(kStopPending, 1, 10),
        Fake::Status(kStopped)},
       false,
       2},
      {"the query during the wait fails", {Fake::Status(kStopPending, 1, 10), std::nullopt}, false, 2},
      {"the first query fails", {std::nullopt}, false, 1},
  };
  for (const auto& c : cases) {
    Fake fake;
    fake.ControlFills = Fake::Status(kStopPending, 1, 10);
    fake.Queries = c.queries;
    EXPECT_EQ(StopServiceAndWait(fake, "", "Svc"), c.expected) << c.what;
    EXPECT_EQ(fake.QueryCount, c.queryCount) << c.what;
    EXPECT_EQ(fake.Log.back(), "CloseServiceHandle(11)") << c.what;
  }
}

TEST(StartServiceAndWait, AHintOfZeroWithARisingCheckPointIsQueriedWithoutPauseUntilRunning) {
  Fake fake;
  for (std::uint32_t checkPoint = 1; checkPoint <= 500; ++checkPoint)
    fake.Queries.push_back(Fake::Status(kStartPending, checkPoint, 0));
  fake.Queries.push_back(Fake::Status(kRunning));
  EXPECT_TRUE(StartServiceAndWait(fake, "", "Svc"));
  EXPECT_EQ(fake.QueryCount, 501u);
  EXPECT_EQ(fake.Slept, 0u);
}

TEST(StartServiceAndWait, SleepsEachWaitHintExactly) {
  Fake fake;
  fake.Queries = {Fake::Status(kStartPending, 1, 1), Fake::Status(kStartPending, 2, 59000),
                  Fake::Status(kStartPending, 3, 0), Fake::Status(kStartPending, 4, 7),
                  Fake::Status(kRunning)};
  EXPECT_TRUE(StartServiceAndWait(fake, "", "Svc"));
  const Log sleeps = [&] {
    Log result;
    for (const std::string& entry : fake.Log)
      if (entry.rfind("Sleep", 0) == 0) result.push_back(entry);
    return result;
  }();
  EXPECT_EQ(sleeps, (Log{"Sleep(1)", "Sleep(59000)", "Sleep(0)", "Sleep(7)"}));
}

// A service that stays pending with a rising or unchanged check point: the wait's own bound ends it
// once a minute has passed on the facade's clock (here: the pauses plus 1 ms per query), the last
// pause cut to what is left of the minute; a hint of 0 is queried without a pause until then.
TEST(StopServiceAndWait, GivesUpOnAServiceThatNeverArrives) {
  const struct {
    const char* what;
    std::uint32_t hint;
    bool rising;
    std::uint64_t slept;
  } cases[] = {
      {"hint 0, rising", 0, true, 0},
      {"hint 0, unchanged", 0, false, 0},
      {"hint 1 ms, rising", 1, true, 30000},
      {"hint 1 s", 1000, false, 59941},
      {"hint 7 s", 7000, true, 59992},
      {"hint 30 s", 30000, false, 59999},
      {"hint 0xFFFFFFFF", 0xFFFFFFFFu, false, 60000},
  };
  for (const auto& c : cases) {
    for (const bool stop : {true, false}) {
      Fake fake;
      fake.ControlFills = Fake::Status(kStopPending, 1, c.hint);
      for (std::uint32_t checkPoint = 1; checkPoint <= 60002; ++checkPoint)
        fake.Queries.push_back(
            Fake::Status(stop ? kStopPending : kStartPending, c.rising ? checkPoint : 1, c.hint));
      const bool result = stop ? StopServiceAndWait(fake, "", "Svc") : StartServiceAndWait(fake, "", "Svc");
      EXPECT_FALSE(result) << c.what;
      EXPECT_EQ(fake.Slept, c.slept) << c.what;
      EXPECT_LE(fake.QueryCount, 60001u) << c.what;
      EXPECT_GE(fake.Slept + fake.QueryCount, 60000u) << c.what;  // not given up before the minute
      EXPECT_EQ(fake.Log.back(), "CloseServiceHandle(11)") << c.what;
    }
  }
}

TEST(ServiceFunctions, AFaultOfTheManagerIsSwallowedAndEveryHandleClosed) {
  enum Operation { Stop, Start, Query };
  const Log both{"CloseServiceHandle(22)", "CloseServiceHandle(11)"};
  const struct {
    Operation operation;
    const char* throwOn;
    Log closes;
  } cases[] = {
      {Stop, "OpenSCManagerW", {}},
      {Stop, "OpenServiceW", {"CloseServiceHandle(11)"}},
      {Stop, "ControlService", both},
      {Stop, "QueryServiceStatus", both},
      {Stop, "Sleep", both},
      {Start, "StartServiceW", both},
      {Start, "Sleep", both},
      {Query, "OpenSCManagerW", {}},
      {Query, "OpenServiceW", {"CloseServiceHandle(11)"}},
      {Query, "QueryServiceStatus", both},
  };
  for (const auto& c : cases) {
    Fake fake;
    fake.ThrowOn = c.throwOn;
    fake.ControlFills = Fake::Status(kStopPending, 1, 10);
    fake.Queries = {Fake::Status(kStartPending, 1, 10), Fake::Status(kStopped)};
    bool result = true;
    switch (c.operation) {
      case Stop:
        EXPECT_NO_THROW(result = StopServiceAndWait(fake, "", "Svc")) << c.throwOn;
        break;
      case Start:
        EXPECT_NO_THROW(result = StartServiceAndWait(fake, "", "Svc")) << c.throwOn;
        break;
      case Query:
        EXPECT_NO_THROW(result = QueryServiceState(fake, "", "Svc") != 0) << c.throwOn;
        break;
    }
    EXPECT_FALSE(result) << c.throwOn << " in operation " << c.operation;
    Log closes;
    for (const std::string& entry : fake.Log)
      if (entry.rfind("CloseServiceHandle", 0) == 0) closes.push_back(entry);
    EXPECT_EQ(closes, c.closes) << c.throwOn << " in operation " << c.operation;
  }
}

TEST(QueryServiceState, ReadsTheStateWithQueryRightsOnly) {
  Fake fake;
  fake.Queries = {Fake::Status(kPaused)};
  EXPECT_EQ(QueryServiceState(fake, "", "Svc"), 7);
  EXPECT_EQ(fake.Log, (Log{"OpenSCManagerW(,1)", "OpenServiceW(11,Svc,0x4)", "QueryServiceStatus(22)",
                           "CloseServiceHandle(22)", "CloseServiceHandle(11)"}));
}

TEST(QueryServiceState, GivesZeroWhenNoStateCanBeRead) {
  Fake noManager;
  noManager.ManagerOpens = false;
  EXPECT_EQ(QueryServiceState(noManager, "", "Svc"), 0);

  Fake noService;
  noService.ServiceOpens = false;
  EXPECT_EQ(QueryServiceState(noService, "", "Svc"), 0);
  EXPECT_EQ(noService.Log.back(), "CloseServiceHandle(11)");

  Fake failedQuery;
  failedQuery.Queries = {std::nullopt};
  EXPECT_EQ(QueryServiceState(failedQuery, "", "Svc"), 0);
  EXPECT_EQ(failedQuery.Log.back(), "CloseServiceHandle(11)");
}

}  // namespace
