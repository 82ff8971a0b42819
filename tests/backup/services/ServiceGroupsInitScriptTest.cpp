// The engine's service groups against real init scripts with the product's service names.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "backup/ServiceGroups.h"
#include "backup/UServiceFunctions.h"
#include "tests/support/InitScriptFolder.h"
#include "tests/support/RecordingServiceControl.h"
#include "tests/support/TestSupport.h"

namespace {

using Lines = std::vector<std::string>;
using testsupport::MemoLines;

const char* const kMobile = "FKMobileServiceV4";
const char* const kServer1 = "FKZEFServerV4";
const char* const kGuardian1 = "FKZEFGuardianV4";
const char* const kServer0 = "FirebirdServerFenKestrel Zeiterfassung V4";
const char* const kGuardian0 = "FirebirdGuardianFenKestrel Zeiterfassung V4";

class ServiceGroups : public ::testing::Test {
 protected:
  TInitScriptFolder folder;
  MemoLines memo;
  std::shared_ptr<IServiceControl> platform = CreatePlatformServiceControl();
  std::shared_ptr<TRecordingServiceControl> recorder = std::make_shared<TRecordingServiceControl>(platform);

  // The groups with the recording manager; or, without it, with the platform's own.
  std::unique_ptr<TServiceGroups> Groups(bool ARecorded = true) {
    return std::make_unique<TServiceGroups>(ARecorded ? *recorder : *platform, memo);
  }

  void StartDirectly(const std::string& AName) { ASSERT_TRUE(StartServiceAndWait("", AName)) << AName; }
};

TEST_F(ServiceGroups, StopAndStartTheProductGroup) {
  for (const char* name : {kMobile, kServer1, kGuardian1}) {
    folder.AddDaemon(name);
    StartDirectly(name);
  }
  auto groups = Groups(/*ARecorded=*/false);
  EXPECT_TRUE(groups->StopServices(TServiceGroup::Product));
  EXPECT_EQ(memo.lines,
            (Lines{"Beende Dienste für FenKestrel ", "FenKestrel  MobileService - Status: Service beendet",
                   "FenKestrel  Server - Status: Service beendet",
                   "FenKestrel  Guardian - Status: Service beendet", ""}));
  for (const char* name : {kMobile, kServer1, kGuardian1}) EXPECT_EQ(QueryServiceState("", name), 1) << name;

  memo.lines.clear();
  groups->StartServices(TServiceGroup::Product);
  EXPECT_EQ(memo.lines,
            (Lines{"Starte Dienste für FenKestrel ", "FenKestrel  MobileService - Status: Service gestartet",
                   "FenKestrel  Server - Status: Service gestartet",
                   "FenKestrel  Guardian - Status: Service gestartet", ""}));
}

TEST_F(ServiceGroups, StopAndStartTheFirebirdGroup) {
  for (const char* name : {kServer0, kGuardian0}) {
    folder.AddDaemon(name);
    StartDirectly(name);
  }
  auto groups = Groups();
  EXPECT_TRUE(groups->StopServices(TServiceGroup::Firebird));
  EXPECT_EQ(memo.lines, (Lines{"Beende Dienste für Firebird ", "Firebird  Server - Status: Service beendet",
                               "Firebird  Guardian - Status: Service beendet", ""}));
  memo.lines.clear();
  groups->StartServices(TServiceGroup::Firebird);
  EXPECT_EQ(memo.lines, (Lines{"Starte Dienste für Firebird ", "Firebird  Server - Status: Service gestartet",
                               "Firebird  Guardian - Status: Service gestartet", ""}));
}

TEST_F(ServiceGroups, AMissingMobileServiceLeavesTheResultToTheOthers) {
  for (const char* name : {kServer1, kGuardian1}) {
    folder.AddDaemon(name);
    StartDirectly(name);
  }
  auto groups = Groups();
  EXPECT_TRUE(groups->StopServices(TServiceGroup::Product));
  EXPECT_EQ(memo.lines, (Lines{"Beende Dienste für FenKestrel ",
                               "FenKestrel  MobileService - Status: Service nicht installiert",
                               "FenKestrel  Server - Status: Service beendet",
                               "FenKestrel  Guardian - Status: Service beendet", ""}));
}

TEST_F(ServiceGroups, AServerStillRunningAfterItsStopFailsTheGroup) {
  folder.AddFixed(kServer0, /*status: running*/ 0, /*stop fails*/ 1);
  folder.AddDaemon(kGuardian0);
  StartDirectly(kGuardian0);
  auto groups = Groups();
  EXPECT_FALSE(groups->StopServices(TServiceGroup::Firebird));
  EXPECT_EQ(memo.lines, (Lines{"Beende Dienste für Firebird ", "Firebird  Server - Status: Service gestartet",
                               "Firebird  Guardian - Status: Service beendet", ""}));
  EXPECT_EQ(QueryServiceState("", kGuardian0), 1);
}

TEST_F(ServiceGroups, StartingARunningGroupDoesNotWait) {
  for (const char* name : {kMobile, kServer1, kGuardian1}) folder.AddFixed(name, /*running*/ 0, 0);
  auto groups = Groups();
  groups->StartServices(TServiceGroup::Product);
  EXPECT_EQ(memo.lines,
            (Lines{"Starte Dienste für FenKestrel ", "FenKestrel  MobileService - Status: Service gestartet",
                   "FenKestrel  Server - Status: Service gestartet",
                   "FenKestrel  Guardian - Status: Service gestartet", ""}));
  // Three refused starts: the only queries are those of the memo lines, and no pause.
  EXPECT_EQ(recorder->Count("StartServiceW"), 3u);
  EXPECT_EQ(recorder->Count("QueryServiceStatus"), 3u);
  EXPECT_EQ(recorder->Count("Sleep"), 0u);
}

TEST_F(ServiceGroups, AnUnknownGroupNamesNoService) {
  // Even with every known service installed and running, group 2 touches none of them.
  for (const char* name : {kMobile, kServer1, kGuardian1, kServer0, kGuardian0}) folder.AddFixed(name, 0, 0);
  auto groups = Groups();
  EXPECT_TRUE(groups->StopServices(static_cast<TServiceGroup>(2)));
  groups->StartServices(static_cast<TServiceGroup>(2));
  EXPECT_EQ(memo.lines, (Lines{"Beende Dienste für ", " Server - Status: Service nicht installiert",
                               " Guardian - Status: Service nicht installiert", "", "Starte Dienste für ",
                               " Server - Status: Service nicht installiert",
                               " Guardian - Status: Service nicht installiert", ""}));
  EXPECT_TRUE(recorder->Events.empty());
}

}  // namespace
