// The engine's stop, start and query against Wine's real service control manager and a real test
// service that passes through its pending states.

#include <gtest/gtest.h>

#include "backup/UServiceFunctions.h"
#include "tests/platform/win32/TestServiceInstall.h"
#include "tests/support/RecordingServiceControl.h"

namespace {

using namespace ServiceCodes;

TEST(WineServices, StartsAndStopsThroughThePendingStates) {
  const std::string name = "Brantmoor Test Service Pending";
  TTestServiceInstall install(name, 3);
  ASSERT_TRUE(install.Created());
  TRecordingServiceControl recorder(CreatePlatformServiceControl());
  EXPECT_EQ(QueryServiceState("", name), 1);

  EXPECT_TRUE(StartServiceAndWait(recorder, "", name));
  EXPECT_EQ(QueryServiceState("", name), 4);
  ASSERT_FALSE(recorder.Events.empty());
  EXPECT_TRUE(recorder.Events[0].Ok);
  // Pending with a rising check point, each pause exactly the hint of the record before it.
  std::uint32_t lastCheckPoint = 0;
  std::size_t pending = 0;
  for (std::size_t i = 1; i < recorder.Events.size(); ++i) {
    const auto& event = recorder.Events[i];
    if (event.Call == "Sleep") {
      EXPECT_EQ(event.Status.dwWaitHint, recorder.Events[i - 1].Status.dwWaitHint);
    } else if (event.Status.dwCurrentState == kStartPending) {
      EXPECT_GE(event.Status.dwCheckPoint, lastCheckPoint);
      lastCheckPoint = event.Status.dwCheckPoint;
      ++pending;
    }
  }
  EXPECT_GT(pending, 0u);
  EXPECT_EQ(recorder.Events.back().Status.dwCurrentState, kRunning);

  // A start of the running service is refused: no query, no wait, False.
  recorder.Events.clear();
  EXPECT_FALSE(StartServiceAndWait(recorder, "", name));
  ASSERT_EQ(recorder.Events.size(), 1u);
  EXPECT_FALSE(recorder.Events[0].Ok);
  EXPECT_EQ(QueryServiceState("", name), 4);

  recorder.Events.clear();
  EXPECT_TRUE(StopServiceAndWait(recorder, "", name));
  EXPECT_EQ(QueryServiceState("", name), 1);
  ASSERT_GE(recorder.Events.size(), 2u);
  EXPECT_TRUE(recorder.Events[0].Ok);
  EXPECT_EQ(recorder.Events[0].Status.dwCurrentState, kStopPending);
  EXPECT_EQ(recorder.Events.back().Status.dwCurrentState, kStopped);
  EXPECT_GT(recorder.Count("Sleep"), 0u);

  // A stop of the stopped service is refused: no query, no wait. The manager fills the record with
  // the stopped state all the same, so the result is True.
  recorder.Events.clear();
  EXPECT_TRUE(StopServiceAndWait(recorder, "", name));
  ASSERT_EQ(recorder.Events.size(), 1u);
  EXPECT_FALSE(recorder.Events[0].Ok);
  EXPECT_EQ(recorder.Events[0].Status.dwCurrentState, kStopped);
  EXPECT_EQ(QueryServiceState("", name), 1);
}

TEST(WineServices, AServiceThatIsNotInstalledHasNoState) {
  const std::string name = "Brantmoor Test Service Never Installed";
  TRecordingServiceControl recorder(CreatePlatformServiceControl());
  EXPECT_EQ(QueryServiceState("", name), 0);
  EXPECT_FALSE(StopServiceAndWait(recorder, "", name));
  EXPECT_FALSE(StartServiceAndWait(recorder, "", name));
  EXPECT_TRUE(recorder.Events.empty());
}

}  // namespace
