#include "backup/ConnectionChecks.h"

#include <charconv>
#include <exception>
#include <utility>

#include "backup/AdministratorAccount.h"
#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"
#include "platform/ProgramFile.h"

namespace {

// The program recognises its own attachments by its executable's name in the client process path; the
// build gives that name (BRANTMOOR_PROGRAM_NAME, the program's file name without its extension).
std::string NotOurs() {
  return std::string("MON$REMOTE_PROCESS NOT LIKE '%") + BRANTMOOR_PROGRAM_NAME + "%'";
}

std::string CountSql() {
  return std::string("SELECT * from MON$ATTACHMENTS WHERE mon$USER = '") + kAdministratorUser + "' AND " +
         NotOurs();
}
std::string DeleteSql() { return "DELETE FROM MON$ATTACHMENTS WHERE " + NotOurs(); }
std::string ListSql() {
  return "SELECT DISTINCT MON$REMOTE_ADDRESS, MON$REMOTE_PROCESS from MON$ATTACHMENTS WHERE " + NotOurs();
}
const char* const kShutdownModeSql = "SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE";

// The file-name part of a client process path: everything after the last backslash or colon (and
// the platform's own separator).
std::string ProcessFileName(const std::string& AProcessPath) {
  const std::string separators = std::string("\\:") + PathDelim();
  const auto last = AProcessPath.find_last_of(separators);
  return last == std::string::npos ? AProcessPath : AProcessPath.substr(last + 1);
}

}  // namespace

TConnectionChecks::TConnectionChecks(IDatabaseClient& AClient, TInstallation& AInstallation,
                                     IStatusLines& AStatus, std::string AProcessName)
    : FClient(AClient),
      FInstallation(AInstallation),
      FStatus(AStatus),
      FProcessName(std::move(AProcessName)) {}

std::unique_ptr<IDatabaseConnection> TConnectionChecks::OpenConnection(const std::string& AAlias) {
  TConnectionSettings settings;
  settings.User = kAdministratorUser;
  settings.Password = kAdministratorPassword;
  settings.Server = FInstallation.Server();
  settings.Port = FInstallation.Port();
  settings.Database = AAlias;
  settings.ClientLibrary = FInstallation.GetProgramPath() + FirebirdClientLibraryName();
  settings.SQLDialect = 3;
  settings.ProcessName = FProcessName.empty() ? ProgramFilePath() : FProcessName;
  // No handler: a failed connect goes on to the caller.
  return FClient.Connect(settings);
}

int TConnectionChecks::CountForeignAttachments(IDatabaseConnection& AConnection) {
  int result = -1;
  try {
    auto query = AConnection.Open(CountSql());
    int rows = 0;
    while (query->Next()) ++rows;
    result = rows;
  } catch (const std::exception&) {
    // A count that cannot be made counts as -1, which the callers treat as no open connections.
    result = -1;
  }
  return result;
}

bool TConnectionChecks::HasOpenConnections(const TDatabase& ADatabase) {
  const std::string& alias = ADatabase.Alias();
  FStatus.Add("Überprüfe " + alias + " auf offene Verbindungen.");
  auto connection = OpenConnection(alias);
  const int count = CountForeignAttachments(*connection);
  connection->Close();
  return count > 0;
}

void TConnectionChecks::DisconnectForeignAttachments(const TDatabase& ADatabase) {
  const std::string& alias = ADatabase.Alias();
  FStatus.Add("Offene Verbindungen werden getrennt für Datenbank: " + alias);
  auto connection = OpenConnection(alias);
  // Deleting the monitoring rows makes the server end those attachments. A failed delete passes on;
  // the connection is released on the way out all the same.
  if (CountForeignAttachments(*connection) > 0) connection->ExecSQL(DeleteSql());
  connection->Close();
}

std::string TConnectionChecks::ListForeignAttachments(const TDatabase& ADatabase) {
  std::string text;
  auto connection = OpenConnection(ADatabase.Alias());
  try {
    auto query = connection->Open(ListSql());
    while (query->Next()) {
      const std::string address = query->FieldByName("MON$REMOTE_ADDRESS").value_or("");
      const std::string process = query->FieldByName("MON$REMOTE_PROCESS").value_or("");
      text += "\n\r" + address + " : " + ProcessFileName(process);
    }
  } catch (const std::exception&) {
    // The list is only shown when it holds something: what was read before a failure is kept.
  }
  connection->Close();
  return text;
}

std::optional<int> TConnectionChecks::ReadShutdownMode(const TDatabase& ADatabase) {
  try {
    auto connection = OpenConnection(ADatabase.Alias());
    auto query = connection->Open(kShutdownModeSql);
    if (!query->Next()) return std::nullopt;
    const TFieldValue value = query->FieldByName("MON$SHUTDOWN_MODE");
    int mode = -1;
    if (!value || std::from_chars(value->data(), value->data() + value->size(), mode).ec != std::errc() ||
        mode < 0 || mode > 3)
      return std::nullopt;
    connection->Close();
    return mode;
  } catch (const std::exception&) {
    // A state that cannot be read proves nothing; the caller treats the database as not shut down.
    return std::nullopt;
  }
}
