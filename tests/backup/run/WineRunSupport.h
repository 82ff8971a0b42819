#pragma once
// What the tests of whole runs on the Windows test installation check of its services: their names in
// the order the engine takes them, the lines services.log gets, and their states now; and the
// backups a run that went through leaves.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "WineInstallation.h"
#include "backup/UServiceFunctions.h"

namespace wineruns {

constexpr std::int32_t kStopped = 1;
constexpr std::int32_t kRunning = 4;
inline const std::string kFirebirdServer = "FirebirdServerFenKestrel Zeiterfassung V4";
inline const std::string kFirebirdGuardian = "FirebirdGuardianFenKestrel Zeiterfassung V4";
inline const std::vector<std::string> kFirebirdServices = {kFirebirdServer, kFirebirdGuardian};
inline const std::vector<std::string> kProductServices = {"FKMobileServiceV4", "FKZEFServerV4",
                                                          "FKZEFGuardianV4"};
// The aliases of the installation's alias file, in its order.
inline const std::vector<std::string> kAliases = {"Zeiterfassung", "Mobil", "Archiv"};

inline std::vector<std::int32_t> States(const std::vector<std::string>& AServices) {
  std::vector<std::int32_t> states;
  for (const auto& name : AServices) states.push_back(QueryServiceState("", name));
  return states;
}

// services.log lines for these services, in this order.
inline std::vector<std::string> Events(const char* AEvent, const std::vector<std::string>& AServices) {
  std::vector<std::string> events;
  for (const std::string& name : AServices) events.push_back(std::string(AEvent) + "|" + name);
  return events;
}

inline std::vector<std::string> Joined(std::vector<std::vector<std::string>> AParts) {
  std::vector<std::string> all;
  for (const auto& part : AParts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// services.log of a run that went through: the product stopped, the Firebird instance stopped and
// started again, the product started, each in its order.
inline std::vector<std::string> WholeRunEvents() {
  return Joined({Events("stop", kProductServices), Events("stop", kFirebirdServices),
                 Events("start", kFirebirdServices), Events("start", kProductServices)});
}

// Each backup holds its own database, the two of one file name too; every database is online again.
inline void ExpectEveryDatabaseBackedUpAndOnline(const wineinstall::TWineInstallation& AInstallation) {
  for (const auto& [alias, table] :
       std::vector<std::pair<std::string, std::string>>{{"Zeiterfassung", "table=ZEITBUCHUNGEN 25"},
                                                        {"Mobil", "table=BUCHUNGEN_MOBIL 7"},
                                                        {"Archiv", "table=ZEITBUCHUNGEN 1840"}}) {
    const auto backup = standin::ReadFileBytes(AInstallation.BackupFile(alias));
    ASSERT_TRUE(backup) << AInstallation.BackupFile(alias);
    EXPECT_THAT(*backup,
                ::testing::HasSubstr("database=" + AInstallation.Entry(alias) + "\r\n" + table + "\r\n"))
        << alias;
    EXPECT_EQ(AInstallation.ShutdownMode(alias), 0) << alias;
  }
}

}  // namespace wineruns
