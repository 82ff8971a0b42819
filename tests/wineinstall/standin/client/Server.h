#pragma once
// The server behind the stand-in client library: it accepts or refuses an attach as Firebird would
// (host, port, its Windows service, the account, the alias or file, the shutdown state), answers the
// few statements the backup engine sends about MON$ATTACHMENTS and MON$DATABASE, and logs every attach,
// statement and detach. Failures are thrown as TFirebirdError with Firebird's own status vector.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../FirebirdErrors.h"

namespace standin {

// One attachment made through the client library in this process.
struct TLiveAttachment {
  std::int64_t Id = 0;
  std::string DatabaseFile;
  std::string User;  // as the server records it: upper case
  std::optional<std::string> Address;
  std::string Protocol;
  std::string Process;
  std::string Timestamp;
  bool Killed = false;  // ended by a delete from MON$ATTACHMENTS
};

struct TAttachRequest {
  std::string DatabaseString;  // "host/port:database", "host:database" or "database"
  std::string User;
  std::string Password;
  std::string Process;
};

enum class TStatementKind { Count, Delete, List, ShutdownMode };

struct TColumn {
  const char* Name;
  const char* Relation;
  unsigned Type;  // SQL type without the nullable bit
  unsigned Length;
  unsigned CharSet;
};

using TCell = std::optional<std::string>;  // a value as text; nullopt is SQL null
using TRow = std::vector<TCell>;

// The statement the text is, exactly; an unknown text raises Firebird's syntax error.
TStatementKind RecogniseStatement(const std::string& ASql);
bool ReturnsRows(TStatementKind AKind);
const std::vector<TColumn>& StatementColumns(TStatementKind AKind);

class TServer {
 public:
  // AProgramFolder: the folder of the client library, with its closing backslash.
  explicit TServer(std::string AProgramFolder);

  std::shared_ptr<TLiveAttachment> Attach(const TAttachRequest& ARequest);
  void Detach(const TLiveAttachment& AAttachment);
  void LogStatement(const TLiveAttachment& AAttachment, const std::string& ASql);

  std::vector<TRow> Query(const TLiveAttachment& ASelf, TStatementKind AKind);
  // Ends every attachment the delete statement matches, but never the deleting one; the number ended.
  std::uint64_t Delete(const TLiveAttachment& ASelf);

 private:
  struct TMonitoringRow;
  std::vector<TMonitoringRow> MonitoringRows(const TLiveAttachment& ASelf) const;
  void CheckReachable(const std::string& AHost, int APort, bool ARemote) const;
  void Log(const std::string& ALine) const;

  std::string FFirebirdFolder;
  std::string FStateFolder;
};

}  // namespace standin
