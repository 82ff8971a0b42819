// Open-connection checks: before the databases are shut down, no other program may be attached to
// them. Every check opens its own connection and gives it up before it returns. The shut-down step
// reads a database's state through the same kind of connection.

#include <charconv>
#include <exception>

#include "backup/DatabaseClient.h"
#include "backup/UBackupHelper.h"
#include "platform/DynamicLibrary.h"
#include "platform/Paths.h"
#include "platform/ProgramFile.h"

namespace {

// The program recognises its own attachments by its executable's name in the client process path.
const char* const kCountSql =
    "SELECT * from MON$ATTACHMENTS WHERE mon$USER = 'SYSDBA' AND MON$REMOTE_PROCESS NOT LIKE '%V4Brantmoor%'";
const char* const kDeleteSql =
    "DELETE FROM MON$ATTACHMENTS WHERE MON$REMOTE_PROCESS NOT LIKE '%V4Brantmoor%'";
const char* const kShutdownModeSql = "SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE";
const char* const kListSql =
    "SELECT DISTINCT MON$REMOTE_ADDRESS, MON$REMOTE_PROCESS from MON$ATTACHMENTS "
    "WHERE MON$REMOTE_PROCESS NOT LIKE '%V4Brantmoor%'";

// The file-name part of a client process path: everything after the last backslash or colon (and
// the platform's own separator).
std::string ProcessFileName(const std::string& AProcessPath) {
  const std::string separators = std::string("\\:") + PathDelim();
  const auto last = AProcessPath.find_last_of(separators);
  return last == std::string::npos ? AProcessPath : AProcessPath.substr(last + 1);
}

}  // namespace

IDatabaseClient& TBackupHelper::Databases() {
  if (!FHost.Databases) FHost.Databases = CreateFirebirdClient();
  return *FHost.Databases;
}

std::unique_ptr<IDatabaseConnection> TBackupHelper::OpenConnection(const std::string& AAlias) {
  TConnectionSettings settings;
  settings.User = "SYSDBA";
  settings.Password = "plumbcart";
  settings.Server = FServer;
  settings.Port = FPort;
  settings.Database = AAlias;
  settings.ClientLibrary = GetProgramPath() + FirebirdClientLibraryName();
  settings.SQLDialect = 3;
  settings.ProcessName = FHost.ClientProcessName.empty() ? ProgramFilePath() : FHost.ClientProcessName;
  // No handler: a failed connect goes on to the caller.
  return Databases().Connect(settings);
}

int TBackupHelper::CountForeignAttachments(IDatabaseConnection& AConnection) {
  int result = -1;
  try {
    auto query = AConnection.Open(kCountSql);
    int rows = 0;
    while (query->Next()) ++rows;
    result = rows;
  } catch (const std::exception&) {
    // A count that cannot be made counts as -1, which the callers treat as no open connections.
    result = -1;
  }
  return result;
}

bool TBackupHelper::HasOpenConnections(int AIndex) {
  const std::string alias = FAlias->at(static_cast<size_t>(AIndex));
  if (FStatus != nullptr) FStatus->Add("Überprüfe " + alias + " auf offene Verbindungen.");
  auto connection = OpenConnection(alias);
  const int count = CountForeignAttachments(*connection);
  connection->Close();
  return count > 0;
}

void TBackupHelper::DisconnectForeignAttachments(int AIndex) {
  const std::string alias = FAlias->at(static_cast<size_t>(AIndex));
  if (FStatus != nullptr) FStatus->Add("Offene Verbindungen werden getrennt für Datenbank: " + alias);
  auto connection = OpenConnection(alias);
  // Deleting the monitoring rows makes the server end those attachments. A failed delete passes on;
  // the connection is released on the way out all the same.
  if (CountForeignAttachments(*connection) > 0) connection->ExecSQL(kDeleteSql);
  connection->Close();
}

std::string TBackupHelper::ListForeignAttachments(int AIndex) {
  const std::string alias = FAlias->at(static_cast<size_t>(AIndex));
  std::string text;
  auto connection = OpenConnection(alias);
  try {
    auto query = connection->Open(kListSql);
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

std::optional<int> TBackupHelper::ReadShutdownMode(int AIndex) {
  try {
    auto connection = OpenConnection(FAlias->at(static_cast<size_t>(AIndex)));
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
