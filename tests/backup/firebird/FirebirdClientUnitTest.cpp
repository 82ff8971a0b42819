// The Firebird client layer without a server: the connection string and connects that fail before
// any network traffic (built and run for both targets; under Wine there is no client library at all).

#include <gtest/gtest.h>

#include "ClientLibraryFiles.h"
#include "backup/DatabaseClient.h"
#include "foundation/Exceptions.h"
#include "platform/DynamicLibrary.h"

namespace {

struct DatabaseStringCase {
  const char* server;
  std::int32_t port;
  const char* database;
  const char* expected;
};

TEST(FirebirdDatabaseString, JoinsHostPortAndDatabase) {
  const DatabaseStringCase cases[] = {
      {"dbhost", 3050, "ZEITERFASSUNG", "dbhost/3050:ZEITERFASSUNG"},
      {"127.0.0.1", 3051, "offline", "127.0.0.1/3051:offline"},
      {"dbhost", 0, "ZEIT", "dbhost:ZEIT"},
      // An empty host leaves the alias alone; no default host is put in its place.
      {"", 3050, "ZEITERFASSUNG", "ZEITERFASSUNG"},
      {"", 0, "C:\\Daten\\ZEIT.FDB", "C:\\Daten\\ZEIT.FDB"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FirebirdDatabaseString(c.server, c.port, c.database), c.expected) << c.server << " " << c.port;
  }
}

TEST(FirebirdClientLibraryName, IsThePlatformsFile) {
  EXPECT_EQ(FirebirdClientLibraryName(), ExpectedClientLibraryName());
}

// A library that cannot be loaded, or one that is no Firebird client, is a failed connect whose
// message names the alias, host and port and says why.
TEST(FirebirdConnect, FailsWithoutAUsableClientLibrary) {
  struct Case {
    std::string library;
    const char* reason;
  };
  const std::string missing = MissingFolder() + FirebirdClientLibraryName();
  const std::string foreign = ForeignLibrary();
  const Case cases[] = {
      {missing, "konnte nicht geladen werden"},
      {foreign, "bietet isc_attach_database nicht an"},
  };
  for (const auto& c : cases) {
    TConnectionSettings settings;
    settings.ClientLibrary = c.library;
    settings.Server = "dbhost";
    settings.Port = 3050;
    settings.Database = "ZEITERFASSUNG";
    settings.User = "SYSDBA";
    settings.Password = "plumbcart";
    try {
      CreateFirebirdClient()->Connect(settings);
      ADD_FAILURE() << "connect with " << c.library << " succeeded";
    } catch (const EDatabaseError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("Verbindung zur Datenbank ZEITERFASSUNG auf dbhost:3050 fehlgeschlagen: ", 0),
                0u)
          << message;
      EXPECT_NE(message.find(c.library), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  }
}

}  // namespace
