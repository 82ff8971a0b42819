#pragma once
// The open-connection checks: before the databases are shut down, no other program may be attached to
// them. Every check opens its own connection to one alias, with the administrator account, and gives it
// up before it returns; nothing is held between checks. The shut-down step reads a database's state
// through the same kind of connection.

#include <memory>
#include <optional>
#include <string>

#include "backup/Database.h"
#include "backup/DatabaseClient.h"
#include "backup/EngineHost.h"
#include "backup/Installation.h"

class TConnectionChecks {
 public:
  // AClient: the database access; AInstallation: host, port and the installation folder whose client
  // library every connection loads (asked anew each time, so a folder found later is used);
  // AStatus: the memo (not owned); AProcessName: the client process path the server records for our
  // attachments (empty: this program's own path).
  TConnectionChecks(IDatabaseClient& AClient, TInstallation& AInstallation, IStatusLines& AStatus,
                    std::string AProcessName);

  // A new connection to the alias; a failed connect raises EDatabaseError.
  std::unique_ptr<IDatabaseConnection> OpenConnection(const std::string& AAlias);
  // The foreign attachments of the administrator account on the connection; -1 when they cannot be
  // counted.
  int CountForeignAttachments(IDatabaseConnection& AConnection);
  // Whether the database's alias has foreign attachments of the administrator account (a count that
  // fails says no). Logs one line.
  bool HasOpenConnections(const TDatabase& ADatabase);
  // Deletes the alias's foreign attachments when the count finds any, which makes the server end them.
  // Logs one line; a failed delete raises after the connection was released.
  void DisconnectForeignAttachments(const TDatabase& ADatabase);
  // One entry per foreign attachment left, each a line feed, a carriage return, the address, " : " and the
  // file name of its process; empty when none is left or they cannot be listed.
  std::string ListForeignAttachments(const TDatabase& ADatabase);
  // The shut-down mode the server reports for the database's alias (0 online; 1 multi-user, 2 single-user,
  // 3 full shut-down); nullopt when it cannot be read.
  std::optional<int> ReadShutdownMode(const TDatabase& ADatabase);

 private:
  IDatabaseClient& FClient;
  TInstallation& FInstallation;
  IStatusLines& FStatus;
  std::string FProcessName;
};
