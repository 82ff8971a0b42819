#pragma once
// Database access as the engine needs it: connect to one database, run a statement, read a query's
// rows as text, close. CreateFirebirdClient talks to Firebird's client library; tests may hand the
// engine another IDatabaseClient to inject failures a real server cannot produce on demand.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct TConnectionSettings {
  std::string ClientLibrary;  // full path of the client library, loaded anew for this connection
  std::string Server;         // host; empty: the database string is the database alone
  std::int32_t Port = 0;      // 0: the host alone, without a port
  std::string Database;       // alias or file as the server knows it
  std::string User;
  std::string Password;
  int SQLDialect = 3;
  std::string ProcessName;  // client process path the server records for the attachment
};

// A column's value as text; nullopt for SQL null.
using TFieldValue = std::optional<std::string>;

// An open query, positioned before its first row.
class IDatabaseQuery {
 public:
  virtual ~IDatabaseQuery() = default;
  // Moves to the next row; false when there is none. A failure while fetching raises EDatabaseError,
  // so the caller can tell it from the end of the data and keep what it read so far.
  virtual bool Next() = 0;
  // The current row's value of the column with this name (compared without regard to case);
  // EDatabaseError for an unknown name or when there is no current row.
  virtual TFieldValue FieldByName(const std::string& AName) const = 0;
};

class IDatabaseConnection {
 public:
  virtual ~IDatabaseConnection() = default;
  // Runs one statement in a transaction of its own and commits it; EDatabaseError on failure.
  virtual void ExecSQL(const std::string& ASql) = 0;
  // Opens a query in a read-only transaction of its own; EDatabaseError when it cannot be opened.
  virtual std::unique_ptr<IDatabaseQuery> Open(const std::string& ASql) = 0;
  // Ends the attachment; queries still open are closed first. Destroying a connection closes it.
  virtual void Close() = 0;
};

class IDatabaseClient {
 public:
  virtual ~IDatabaseClient() = default;
  // A connected connection. A failure raises EDatabaseError with a German message that names the
  // database, host and port and carries the client library's own reason.
  virtual std::unique_ptr<IDatabaseConnection> Connect(const TConnectionSettings& ASettings) = 0;
};

// Firebird's connection string: "host/port:database", "host:database" without a port, and the
// database alone when the host is empty.
std::string FirebirdDatabaseString(const std::string& AServer, std::int32_t APort,
                                   const std::string& ADatabase);

std::shared_ptr<IDatabaseClient> CreateFirebirdClient();
