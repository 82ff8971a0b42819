#include "Server.h"

#include <ibase.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "../StandInFiles.h"
#include "tests/support/MonitoringSql.h"

namespace standin {

namespace {

// The statements the backup engine sends, character for character.
struct TKnownStatement {
  TStatementKind Kind;
  const char* Sql;
};
const TKnownStatement kStatements[] = {
    {TStatementKind::Count,
     "SELECT * from MON$ATTACHMENTS WHERE mon$USER = 'SYSDBA' AND MON$REMOTE_PROCESS NOT LIKE "
     "'%V4Brantmoor%'"},
    {TStatementKind::Delete, "DELETE FROM MON$ATTACHMENTS WHERE MON$REMOTE_PROCESS NOT LIKE '%V4Brantmoor%'"},
    {TStatementKind::List,
     "SELECT DISTINCT MON$REMOTE_ADDRESS, MON$REMOTE_PROCESS from MON$ATTACHMENTS WHERE MON$REMOTE_PROCESS "
     "NOT "
     "LIKE '%V4Brantmoor%'"},
    {TStatementKind::ShutdownMode, "SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE"},
};

// MON$ATTACHMENTS of Firebird 3, in its column order, with its types.
const std::vector<TColumn> kAttachmentColumns = {
    {"MON$ATTACHMENT_ID", "MON$ATTACHMENTS", SQL_INT64, 8, 0},
    {"MON$SERVER_PID", "MON$ATTACHMENTS", SQL_LONG, 4, 0},
    {"MON$STATE", "MON$ATTACHMENTS", SQL_SHORT, 2, 0},
    {"MON$ATTACHMENT_NAME", "MON$ATTACHMENTS", SQL_VARYING, 765, 3},
    {"MON$USER", "MON$ATTACHMENTS", SQL_TEXT, 93, 3},
    {"MON$ROLE", "MON$ATTACHMENTS", SQL_TEXT, 93, 3},
    {"MON$REMOTE_PROTOCOL", "MON$ATTACHMENTS", SQL_VARYING, 10, 2},
    {"MON$REMOTE_ADDRESS", "MON$ATTACHMENTS", SQL_VARYING, 255, 2},
    {"MON$REMOTE_PID", "MON$ATTACHMENTS", SQL_LONG, 4, 0},
    {"MON$CHARACTER_SET_ID", "MON$ATTACHMENTS", SQL_SHORT, 2, 0},
    {"MON$TIMESTAMP", "MON$ATTACHMENTS", SQL_TIMESTAMP, 8, 0},
    {"MON$GARBAGE_COLLECTION", "MON$ATTACHMENTS", SQL_SHORT, 2, 0},
    {"MON$REMOTE_PROCESS", "MON$ATTACHMENTS", SQL_VARYING, 765, 3},
    {"MON$STAT_ID", "MON$ATTACHMENTS", SQL_LONG, 4, 0},
    {"MON$CLIENT_VERSION", "MON$ATTACHMENTS", SQL_VARYING, 255, 2},
    {"MON$REMOTE_VERSION", "MON$ATTACHMENTS", SQL_VARYING, 255, 2},
    {"MON$REMOTE_HOST", "MON$ATTACHMENTS", SQL_VARYING, 765, 3},
    {"MON$REMOTE_OS_USER", "MON$ATTACHMENTS", SQL_VARYING, 765, 3},
    {"MON$AUTH_METHOD", "MON$ATTACHMENTS", SQL_VARYING, 255, 2},
    {"MON$SYSTEM_FLAG", "MON$ATTACHMENTS", SQL_SHORT, 2, 0},
};
const std::vector<TColumn> kListColumns = {kAttachmentColumns[7], kAttachmentColumns[12]};
const std::vector<TColumn> kDatabaseColumns = {{"MON$SHUTDOWN_MODE", "MON$DATABASE", SQL_SHORT, 2, 0}};
const std::vector<TColumn> kNoColumns;

constexpr std::intptr_t kConnectionRefused = 10061;  // WSAECONNREFUSED

bool IsDelimiter(char AChar) {
  return std::isspace(static_cast<unsigned char>(AChar)) || std::strchr(",()=;", AChar) != nullptr;
}

// Firebird's answer to a text it cannot parse: where the text leaves every known statement.
[[noreturn]] void RaiseSyntaxError(const std::string& ASql) {
  std::size_t matched = 0;
  for (const TKnownStatement& known : kStatements) {
    const std::string sql = known.Sql;
    const auto mismatch = std::mismatch(ASql.begin(), ASql.end(), sql.begin(), sql.end());
    matched = std::max(matched, static_cast<std::size_t>(mismatch.first - ASql.begin()));
  }
  std::size_t start = std::min(matched, ASql.size());
  while (start > 0 && start < ASql.size() && !IsDelimiter(ASql[start - 1])) --start;
  std::intptr_t line = 1;
  std::intptr_t column = 1;
  for (std::size_t i = 0; i < start; ++i) {
    column = ASql[i] == '\n' ? 1 : column + 1;
    if (ASql[i] == '\n') ++line;
  }
  TErrorVector errors;
  errors.Gds(isc_dsql_error).Gds(isc_sqlerr).Num(-104);
  if (start >= ASql.size()) throw TFirebirdError{errors.Gds(isc_command_end_err2).Num(line).Num(column)};
  std::size_t end = start;
  while (end < ASql.size() && !IsDelimiter(ASql[end])) ++end;
  const std::string token = ASql.substr(start, std::max<std::size_t>(end - start, 1));
  throw TFirebirdError{errors.Gds(isc_dsql_token_unk_err).Num(line).Num(column).Gds(isc_random).Str(token)};
}

// Attachments of this process, visible to each other as on a real server.
std::mutex gLiveMutex;
std::vector<std::shared_ptr<TLiveAttachment>> gLive;
std::atomic<int> gAttachCounter{0};

std::string Now() {
  SYSTEMTIME time{};
  GetLocalTime(&time);
  char text[40];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%04u", time.wYear, time.wMonth, time.wDay,
                time.wHour, time.wMinute, time.wSecond, time.wMilliseconds * 10u);
  return text;
}

// NOT LIKE '%V4Brantmoor%': case-sensitive, and unknown (so false) for a null process.
bool ForeignProcess(const TCell& AProcess) {
  return AProcess && AProcess->find("V4Brantmoor") == std::string::npos;
}

std::string OneLine(std::string AText) {
  std::replace(AText.begin(), AText.end(), '\n', ' ');
  return AText;
}

std::string Lowered(std::string AText) {
  for (char& c : AText) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return AText;
}

std::string ComputerName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  return GetComputerNameW(name, &size) ? Utf8FromWide(name, size) : std::string();
}

bool ServiceRunning(const std::string& AService) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!manager) return false;
  SC_HANDLE service = OpenServiceW(manager, WideFromUtf8(AService).c_str(), SERVICE_QUERY_STATUS);
  SERVICE_STATUS status{};
  const bool running =
      service && QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_RUNNING;
  if (service) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return running;
}

}  // namespace

struct TServer::TMonitoringRow {
  std::int64_t Id = 0;
  std::string User;
  TCell Address;
  TCell Process;
  TCell Protocol;
  std::string File;
  TCell RemotePid;
  std::string Timestamp;
  bool System = false;
  std::string Alias;                      // an attachment of the alias's attachments file
  std::shared_ptr<TLiveAttachment> Live;  // an attachment of this process
};

TStatementKind RecogniseStatement(const std::string& ASql) {
  for (const TKnownStatement& known : kStatements)
    if (ASql == known.Sql) return known.Kind;
  RaiseSyntaxError(ASql);
}

bool ReturnsRows(TStatementKind AKind) { return AKind != TStatementKind::Delete; }

const std::vector<TColumn>& StatementColumns(TStatementKind AKind) {
  switch (AKind) {
    case TStatementKind::Count:
      return kAttachmentColumns;
    case TStatementKind::List:
      return kListColumns;
    case TStatementKind::ShutdownMode:
      return kDatabaseColumns;
    case TStatementKind::Delete:
      break;
  }
  return kNoColumns;
}

TServer::TServer(std::string AProgramFolder)
    : FFirebirdFolder(std::move(AProgramFolder) + "Firebird\\"), FStateFolder(StateFolder(FFirebirdFolder)) {}

void TServer::Log(const std::string& ALine) const { AppendLine(FStateFolder + "server.log", ALine); }

void TServer::CheckReachable(const std::string& AHost, int APort, bool ARemote) const {
  const TServerConfig config = ReadServerConfig(FStateFolder);
  const std::string target = ARemote ? AHost : "xnet://Global\\FIREBIRD";
  TErrorVector unreachable;
  unreachable.Gds(isc_network_error).Str(target);
  if (ARemote) {
    const std::string host = Lowered(AHost);
    if (host != "localhost" && host != "127.0.0.1" && host != Lowered(ComputerName()))
      throw TFirebirdError{unreachable.Gds(isc_net_lookup_err).Gds(isc_host_unknown)};
  }
  const bool listening = config.Found && (!ARemote || APort == config.Port) &&
                         (config.Service.empty() || ServiceRunning(config.Service));
  if (!listening) {
    unreachable.Gds(isc_net_connect_err);
    if (ARemote) unreachable.Win32(kConnectionRefused);
    throw TFirebirdError{unreachable};
  }
}

std::shared_ptr<TLiveAttachment> TServer::Attach(const TAttachRequest& ARequest) {
  try {
    const std::string& text = ARequest.DatabaseString;
    const auto colon = text.find(':');
    // A single letter before the colon is a drive, not a host.
    const bool remote =
        colon != std::string::npos && !(colon == 1 && std::isalpha(static_cast<unsigned char>(text[0])));
    std::string host;
    int port = 3050;
    std::string database = text;
    if (remote) {
      host = text.substr(0, colon);
      database = text.substr(colon + 1);
      const auto slash = host.find('/');
      if (slash != std::string::npos) {
        port = std::atoi(host.c_str() + slash + 1);
        host.erase(slash);
      }
    }
    CheckReachable(host, port, remote);

    if (ARequest.User.empty() ||
        !Authenticates(ReadServerConfig(FStateFolder), ARequest.User, ARequest.Password))
      throw TFirebirdError{TErrorVector().Gds(isc_login)};

    const TOpenedDatabase opened = OpenDatabase(FFirebirdFolder, database);
    const std::string& file = opened.File;
    if (opened.Content.ShutdownMode == 3) throw TFirebirdError{TErrorVector().Gds(isc_shutdown).Str(file)};

    auto attachment = std::make_shared<TLiveAttachment>();
    attachment->Id = static_cast<std::int64_t>(GetCurrentProcessId()) * 1000 + ++gAttachCounter;
    attachment->DatabaseFile = file;
    attachment->User = ARequest.User;
    for (char& c : attachment->User) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (remote) attachment->Address = "127.0.0.1/" + std::to_string(49152 + attachment->Id % 16000);
    attachment->Protocol = remote ? "TCPv4" : "XNET";
    attachment->Process = ARequest.Process;
    attachment->Timestamp = Now();
    {
      std::lock_guard<std::mutex> lock(gLiveMutex);
      gLive.push_back(attachment);
    }
    Log("attach|" + std::to_string(attachment->Id) + "|" + text + "|" + ARequest.User + "|" +
        ARequest.Password + "|" + ARequest.Process);
    return attachment;
  } catch (const TFirebirdError& refusal) {
    Log("refused|" + ARequest.DatabaseString + "|" + ARequest.User + "|" + ARequest.Password + "|" +
        ARequest.Process + "|" + OneLine(FormatStatus(refusal.Errors.Data())));
    throw;
  }
}

void TServer::Detach(const TLiveAttachment& AAttachment) {
  {
    std::lock_guard<std::mutex> lock(gLiveMutex);
    gLive.erase(std::remove_if(gLive.begin(), gLive.end(),
                               [&](const auto& ALive) { return ALive.get() == &AAttachment; }),
                gLive.end());
  }
  Log("detach|" + std::to_string(AAttachment.Id));
}

void TServer::LogStatement(const TLiveAttachment& AAttachment, const std::string& ASql) {
  Log("sql|" + std::to_string(AAttachment.Id) + "|" + ASql);
}

std::vector<TServer::TMonitoringRow> TServer::MonitoringRows(const TLiveAttachment& ASelf) const {
  std::vector<TMonitoringRow> rows;
  const std::string now = Now();
  // The server's own workers, present in every database.
  for (const auto& [id, name] :
       {std::pair<std::int64_t, const char*>{3, "Cache Writer"}, {4, "Garbage Collector"}}) {
    TMonitoringRow row;
    row.Id = id;
    row.User = name;
    row.File = ASelf.DatabaseFile;
    row.Timestamp = now;
    row.System = true;
    rows.push_back(row);
  }
  std::int64_t nextId = 100;
  for (const TAlias& alias : ReadAliasFile(FFirebirdFolder)) {
    if (!SameDatabaseFile(alias.Database, ASelf.DatabaseFile)) continue;
    for (const TForeignAttachment& foreign : ReadAttachments(FStateFolder, alias.Name)) {
      TMonitoringRow row;
      row.Id = nextId++;
      row.User = foreign.User;
      row.Address = foreign.Address;
      row.Process = foreign.Process;
      if (foreign.Address) row.Protocol = "TCPv4";
      row.File = ASelf.DatabaseFile;
      row.Timestamp = now;
      row.Alias = alias.Name;
      rows.push_back(row);
    }
  }
  std::lock_guard<std::mutex> lock(gLiveMutex);
  for (const auto& live : gLive) {
    if (live->Killed || !SameDatabaseFile(live->DatabaseFile, ASelf.DatabaseFile)) continue;
    TMonitoringRow row;
    row.Id = live->Id;
    row.User = live->User;
    row.Address = live->Address;
    row.Process = live->Process;
    row.Protocol = live->Protocol;
    row.File = live->DatabaseFile;
    row.RemotePid = std::to_string(GetCurrentProcessId());
    row.Timestamp = live->Timestamp;
    row.Live = live;
    rows.push_back(row);
  }
  return rows;
}

std::vector<TRow> TServer::Query(const TLiveAttachment& ASelf, TStatementKind AKind) {
  std::vector<TRow> result;
  if (AKind == TStatementKind::ShutdownMode) {
    TDatabaseFile content;
    DWORD error = 0;
    if (ReadDatabaseFile(ASelf.DatabaseFile, content, &error) != TDatabaseState::Ok)
      throw TFirebirdError{TErrorVector()
                               .Gds(isc_io_error)
                               .Str("ReadFile")
                               .Str(ASelf.DatabaseFile)
                               .Win32(static_cast<std::intptr_t>(error))};
    result.push_back({std::to_string(content.ShutdownMode)});
    return result;
  }
  const std::vector<TMonitoringRow> rows = MonitoringRows(ASelf);
  if (AKind == TStatementKind::List) {
    // DISTINCT sorts; nulls come first.
    std::set<std::pair<TCell, TCell>> distinct;
    for (const TMonitoringRow& row : rows)
      if (ForeignProcess(row.Process)) distinct.emplace(row.Address, row.Process);
    for (const auto& [address, process] : distinct) result.push_back({address, process});
    return result;
  }
  const std::string serverPid = std::to_string(GetCurrentProcessId());
  for (const TMonitoringRow& row : rows) {
    // mon$USER = 'SYSDBA' compares the CHAR column with its padding, so closing blanks do not count.
    if (Trimmed(row.User) != "SYSDBA" || !ForeignProcess(row.Process)) continue;
    const std::string id = std::to_string(row.Id);
    result.push_back({id,
                      serverPid,
                      row.Live == nullptr ? "0" : "1",
                      row.File,
                      row.User,
                      TCell("NONE"),
                      row.Protocol,
                      row.Address,
                      row.RemotePid,
                      TCell(row.Live ? "4" : "0"),
                      row.Timestamp,
                      TCell("1"),
                      row.Process,
                      id,
                      std::nullopt,
                      std::nullopt,
                      std::nullopt,
                      std::nullopt,
                      std::nullopt,
                      TCell(row.System ? "1" : "0")});
  }
  return result;
}

std::uint64_t TServer::Delete(const TLiveAttachment& ASelf) {
  std::uint64_t ended = 0;
  std::set<std::string> aliases;
  for (const TMonitoringRow& row : MonitoringRows(ASelf)) {
    // The server silently keeps the attachment that deletes.
    if (!ForeignProcess(row.Process) || row.Id == ASelf.Id) continue;
    ++ended;
    if (row.Live) {
      std::lock_guard<std::mutex> lock(gLiveMutex);
      row.Live->Killed = true;
    } else if (!row.Alias.empty()) {
      aliases.insert(row.Alias);
    }
  }
  for (const std::string& alias : aliases) {
    std::vector<TForeignAttachment> kept;
    for (const TForeignAttachment& foreign : ReadAttachments(FStateFolder, alias))
      if (!ForeignProcess(foreign.Process)) kept.push_back(foreign);
    WriteAttachments(FStateFolder, alias, kept);
  }
  return ended;
}

}  // namespace standin
