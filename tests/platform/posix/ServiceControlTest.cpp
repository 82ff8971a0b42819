// The init-script stand-in of the service control manager, with real scripts in a private init folder,
// driven through the same stop, start and query functions the engine uses.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "backup/UServiceFunctions.h"
#include "tests/support/InitScriptFolder.h"
#include "tests/support/RecordingServiceControl.h"

namespace {

using namespace ServiceCodes;
namespace fs = std::filesystem;

class InitScriptServices : public ::testing::Test {
 protected:
  TInitScriptFolder Folder;
  std::shared_ptr<IServiceControl> Platform = CreatePlatformServiceControl();
  TRecordingServiceControl Recorder{Platform};
};

// A real daemon (a sleeping process with a pid file) stopped and started under names plain and blank.
TEST_F(InitScriptServices, StartsAndStopsARealDaemon) {
  for (const std::string name : {"brantmoor-daemon", "Brantmoor Test Daemon V4"}) {
    SCOPED_TRACE(name);
    Folder.AddDaemon(name);
    EXPECT_EQ(QueryServiceState("", name), 1);

    Recorder.Events.clear();
    EXPECT_TRUE(StartServiceAndWait(Recorder, "", name));
    EXPECT_EQ(QueryServiceState("", name), 4);
    const pid_t daemon = Folder.DaemonPid(name);
    ASSERT_GT(daemon, 0);
    EXPECT_EQ(kill(daemon, 0), 0);
    // The start script takes a while: seen pending with rising check points and the hint slept exactly.
    ASSERT_GE(Recorder.Events.size(), 4u);
    EXPECT_EQ(Recorder.Events[1].Call, "QueryServiceStatus");
    EXPECT_EQ(Recorder.Events[1].Status.dwCurrentState, kStartPending);
    EXPECT_EQ(Recorder.Events[1].Status.dwCheckPoint, 1u);
    EXPECT_EQ(Recorder.Events[2].Call, "Sleep");
    EXPECT_EQ(Recorder.Events[2].Status.dwWaitHint, Recorder.Events[1].Status.dwWaitHint);
    EXPECT_GT(Recorder.Events[2].Status.dwWaitHint, 0u);
    EXPECT_EQ(Recorder.Events.back().Status.dwCurrentState, kRunning);

    Recorder.Events.clear();
    EXPECT_TRUE(StopServiceAndWait(Recorder, "", name));
    EXPECT_EQ(QueryServiceState("", name), 1);
    ASSERT_GE(Recorder.Events.size(), 3u);
    EXPECT_EQ(Recorder.Events[0].Call, "ControlService");
    EXPECT_TRUE(Recorder.Events[0].Ok);
    EXPECT_EQ(Recorder.Events[0].Status.dwCurrentState, kStopPending);
    EXPECT_GT(Recorder.Events[1].Status.dwCheckPoint, Recorder.Events[0].Status.dwCheckPoint);
    EXPECT_EQ(Recorder.Events.back().Status.dwCurrentState, kStopped);
    EXPECT_FALSE(TInitScriptFolder::IsAlive(daemon));
  }
}

// What the manager refuses and what a script that fails leaves behind; a refusal is neither queried
// nor waited for.
TEST_F(InitScriptServices, RefusesAndFailsAsTheServiceManagerDoes) {
  const struct {
    const char* what;
    const char* name;
    int statusCode;
    int scriptCode;
    bool stop;
    bool accepted;
    bool result;
    std::int32_t after;
  } cases[] = {
      // A refused stop leaves the record stopped, as the Windows manager fills it.
      {"stop of a stopped service", "Stopped Service", 3, 0, true, false, true, 1},
      {"start of a running service", "Running Service", 0, 0, false, false, false, 4},
      {"stop script fails, service stays running", "Stubborn Service", 0, 1, true, true, false, 4},
      {"start script fails, service stays stopped", "Broken Service", 3, 1, false, true, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder.AddFixed(c.name, c.statusCode, c.scriptCode);
    Recorder.Events.clear();
    const auto started = std::chrono::steady_clock::now();
    const bool result =
        c.stop ? StopServiceAndWait(Recorder, "", c.name) : StartServiceAndWait(Recorder, "", c.name);
    EXPECT_EQ(result, c.result);
    ASSERT_FALSE(Recorder.Events.empty());
    EXPECT_EQ(Recorder.Events[0].Ok, c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(Recorder.Events.size(), 1u);
    } else {
      // The finished script reports check point 0 after pending ones: the falling check point ends
      // the wait at once instead of the wait's overall bound.
      EXPECT_EQ(Recorder.Events.back().Status.dwCheckPoint, 0u);
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
    EXPECT_EQ(QueryServiceState("", c.name), c.after);
  }
}

TEST_F(InitScriptServices, StateOfTheStatusExitCodes) {
  const struct {
    int code;
    std::int32_t state;
  } cases[] = {{0, 4}, {1, 1}, {2, 1}, {3, 1}, {4, 0}, {5, 0}, {150, 0}};
  for (const auto& c : cases) {
    const std::string name = "status " + std::to_string(c.code);
    Folder.AddFixed(name, c.code, 0);
    EXPECT_EQ(QueryServiceState("", name), c.state) << c.code;
  }
}

TEST_F(InitScriptServices, WhatCannotBeOpenedHasNoState) {
  Folder.AddFixed("Present", 0, 0);
  Folder.AddFile("Not Executable", false);
  fs::create_directory(Folder.InitDir() / "A Folder");
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);

  EXPECT_EQ(QueryServiceState("", "Present"), 4);
  EXPECT_EQ(QueryServiceState(host, "Present"), 4);
  EXPECT_EQ(QueryServiceState(std::string("\\\\") + host, "Present"), 4);
  const struct {
    const char* machine;
    const char* name;
  } cases[] = {
      {"", "Missing Service"},   {"", "Not Executable"},   {"", "A Folder"}, {"", ""}, {"", "."},
      {"", "../init.d/Present"}, {"elsewhere", "Present"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + "/" + c.name);
    EXPECT_EQ(QueryServiceState(c.machine, c.name), 0);
    Recorder.Events.clear();
    EXPECT_FALSE(StopServiceAndWait(Recorder, c.machine, c.name));
    EXPECT_FALSE(StartServiceAndWait(Recorder, c.machine, c.name));
    EXPECT_TRUE(Recorder.Events.empty());
  }
}

TEST_F(InitScriptServices, ReadsTheInitFolderAtEachOpen) {
  Folder.AddFixed("Present", 0, 0);
  EXPECT_EQ(QueryServiceState(*Platform, "", "Present"), 4);
  TInitScriptFolder other;  // points BRANTMOOR_INIT_DIR elsewhere while it lives
  EXPECT_EQ(QueryServiceState(*Platform, "", "Present"), 0);
  ASSERT_EQ(setenv("BRANTMOOR_INIT_DIR", (other.InitDir() / "missing").c_str(), 1), 0);
  EXPECT_EQ(QueryServiceState(*Platform, "", "Present"), 0);
}

// A stop under way shows as pending to every opener, not just to the one that sent it.
TEST_F(InitScriptServices, AStopUnderWayIsPendingForEveryOpener) {
  Folder.AddDaemon("Slow Daemon", /*stopSeconds=*/"1");
  ASSERT_TRUE(StartServiceAndWait("", "Slow Daemon"));
  const TServiceHandle manager = Platform->OpenSCManagerW("", kScManagerConnect);
  const TServiceHandle service =
      Platform->OpenServiceW(manager, "Slow Daemon", kServiceStop | kServiceQueryStatus);
  ASSERT_NE(service, 0u);
  TServiceStatus status;
  ASSERT_TRUE(Platform->ControlService(service, kControlStop, status));
  EXPECT_EQ(status.dwCurrentState, kStopPending);
  EXPECT_EQ(QueryServiceState("", "Slow Daemon"), 3);
  // A second stop while one runs is refused.
  EXPECT_FALSE(Platform->ControlService(service, kControlStop, status));
  EXPECT_EQ(status.dwCurrentState, kStopPending);
  for (int i = 0; i < 100 && QueryServiceState("", "Slow Daemon") != 1; ++i) Platform->Sleep(50);
  EXPECT_EQ(QueryServiceState("", "Slow Daemon"), 1);
  EXPECT_TRUE(Platform->CloseServiceHandle(service));
  EXPECT_TRUE(Platform->CloseServiceHandle(manager));
  EXPECT_FALSE(Platform->CloseServiceHandle(manager));
}

// A stop script that hangs is killed after the script time-out; the wizard is not held up for ever.
TEST_F(InitScriptServices, AHangingStopScriptIsEndedByItsTimeOut) {
  Folder.AddHanging("Hanging Service");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(StopServiceAndWait("", "Hanging Service"));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, std::chrono::seconds(29));
  EXPECT_LT(took, std::chrono::seconds(45));
  EXPECT_EQ(QueryServiceState("", "Hanging Service"), 4);
  EXPECT_FALSE(TInitScriptFolder::IsAlive(Folder.HangingPid("Hanging Service")));
}

}  // namespace
