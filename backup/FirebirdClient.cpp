// IDatabaseClient over Firebird's classic client API, the C entry points every client library from
// Firebird 2.1 to 5 exports (no object interface). The client library is loaded for every connection,
// so the settings (and the installation folder) are taken anew each time; everything a connection
// acquired is released in reverse order, on every path.

#include <ibase.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <vector>

#include "backup/DatabaseClient.h"
#include "backup/FieldText.h"
#include "foundation/Exceptions.h"
#include "platform/DynamicLibrary.h"
#include "platform/FileSystem.h"

namespace {

// isc_interprete is declared deprecated; its type is written here so that naming it raises no warning.
using TInterpreteOld = ISC_LONG(ISC_EXPORT*)(ISC_SCHAR*, ISC_STATUS**);

// The entry points this layer calls, with the types (and, on 32-bit Windows, the calling conventions)
// of Firebird's ibase.h. Every one is exported by the client libraries of Firebird 2.1 and later;
// fb_interpret came with 2.0, and an older client's isc_interprete stands in for it.
struct TClientApi {
  decltype(&isc_attach_database) AttachDatabase = nullptr;
  decltype(&isc_detach_database) DetachDatabase = nullptr;
  decltype(&isc_start_transaction) StartTransaction = nullptr;
  decltype(&isc_commit_transaction) CommitTransaction = nullptr;
  decltype(&isc_rollback_transaction) RollbackTransaction = nullptr;
  decltype(&isc_dsql_execute_immediate) ExecuteImmediate = nullptr;
  decltype(&isc_dsql_allocate_statement) AllocateStatement = nullptr;
  decltype(&isc_dsql_prepare) Prepare = nullptr;
  decltype(&isc_dsql_describe) Describe = nullptr;
  decltype(&isc_dsql_execute) Execute = nullptr;
  decltype(&isc_dsql_fetch) Fetch = nullptr;
  decltype(&isc_dsql_free_statement) FreeStatement = nullptr;
  decltype(&fb_interpret) Interpret = nullptr;
  TInterpreteOld InterpretOld = nullptr;
};

template <typename TFunction>
bool Find(const TDynamicLibrary& ALibrary, const char* AName, TFunction& AFunction) {
  AFunction = reinterpret_cast<TFunction>(ALibrary.Symbol(AName));
  return AFunction != nullptr;
}

// The entry points of the loaded library; the name of the first one it lacks, or empty.
std::string FindEntryPoints(const TDynamicLibrary& ALibrary, TClientApi& AApi) {
  if (!Find(ALibrary, "isc_attach_database", AApi.AttachDatabase)) return "isc_attach_database";
  if (!Find(ALibrary, "isc_detach_database", AApi.DetachDatabase)) return "isc_detach_database";
  if (!Find(ALibrary, "isc_start_transaction", AApi.StartTransaction)) return "isc_start_transaction";
  if (!Find(ALibrary, "isc_commit_transaction", AApi.CommitTransaction)) return "isc_commit_transaction";
  if (!Find(ALibrary, "isc_rollback_transaction", AApi.RollbackTransaction))
    return "isc_rollback_transaction";
  if (!Find(ALibrary, "isc_dsql_execute_immediate", AApi.ExecuteImmediate))
    return "isc_dsql_execute_immediate";
  if (!Find(ALibrary, "isc_dsql_allocate_statement", AApi.AllocateStatement))
    return "isc_dsql_allocate_statement";
  if (!Find(ALibrary, "isc_dsql_prepare", AApi.Prepare)) return "isc_dsql_prepare";
  if (!Find(ALibrary, "isc_dsql_describe", AApi.Describe)) return "isc_dsql_describe";
  if (!Find(ALibrary, "isc_dsql_execute", AApi.Execute)) return "isc_dsql_execute";
  if (!Find(ALibrary, "isc_dsql_fetch", AApi.Fetch)) return "isc_dsql_fetch";
  if (!Find(ALibrary, "isc_dsql_free_statement", AApi.FreeStatement)) return "isc_dsql_free_statement";
  if (!Find(ALibrary, "fb_interpret", AApi.Interpret) && !Find(ALibrary, "isc_interprete", AApi.InterpretOld))
    return "fb_interpret";
  return {};
}

// A status vector for one call; the call failed when it holds an error code.
class TStatus {
 public:
  ISC_STATUS* Get() { return FVector; }
  const ISC_STATUS* Vector() const { return FVector; }
  bool Failed() const { return FVector[0] == isc_arg_gds && FVector[1] != 0; }

 private:
  ISC_STATUS_ARRAY FVector = {};
};

// The client's own words for a failure: its messages joined by a line break and "-", as Firebird's
// tools show them; the client writes them in the system's ANSI code page.
std::string ReasonText(const TClientApi& AApi, const TStatus& AStatus) {
  std::string text;
  // isc_interprete is told no buffer size: the buffer is larger than any message Firebird has.
  char message[4096];
  ISC_STATUS_ARRAY vector;
  std::copy(AStatus.Vector(), AStatus.Vector() + ISC_STATUS_LENGTH, vector);
  const ISC_STATUS* next = vector;
  ISC_STATUS* nextOld = vector;
  for (int count = 0; count < ISC_STATUS_LENGTH; ++count) {
    message[0] = '\0';
    const ISC_LONG length = AApi.Interpret != nullptr ? AApi.Interpret(message, sizeof message, &next)
                                                      : AApi.InterpretOld(message, &nextOld);
    if (length <= 0) break;
    message[sizeof message - 1] = '\0';
    if (!text.empty()) text += "\n-";
    text += message;
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return AnsiToUtf8(text);
}

bool SameName(const std::string& A, const std::string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string NameOf(const ISC_SCHAR* AName, ISC_SHORT ALength) {
  return std::string(AName, static_cast<std::size_t>(std::clamp<ISC_SHORT>(ALength, 0, 31)));
}

const char kReadTransaction[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_nowait};
const char kWriteTransaction[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                  isc_tpb_rec_version, isc_tpb_nowait};

// A database parameter block of version 1: tag, one length byte, the bytes.
class TParameterBlock {
 public:
  TParameterBlock() : FBytes(1, static_cast<char>(isc_dpb_version1)) {}
  void Tag(char ATag) {
    FBytes += ATag;
    FBytes += '\0';
  }
  // A text of up to 255 bytes; a longer one is cut there.
  void Text(char ATag, const std::string& AText) {
    const std::size_t length = std::min<std::size_t>(AText.size(), 255);
    FBytes += ATag;
    FBytes += static_cast<char>(length);
    FBytes.append(AText, 0, length);
  }
  // Integers are little-endian, whatever the machine.
  void Number(char ATag, std::uint32_t AValue) {
    FBytes += ATag;
    FBytes += static_cast<char>(4);
    for (int i = 0; i < 4; ++i) FBytes += static_cast<char>((AValue >> (8 * i)) & 0xFF);
  }
  const std::string& Bytes() const { return FBytes; }

 private:
  std::string FBytes;
};

// A text item holds at most 255 bytes. A longer process path keeps its end, which names the program
// (and is what the checks recognise it by); in UTF-8 it starts at a whole character.
std::string ProcessNameItem(const std::string& AProcessName, bool AUtf8) {
  constexpr std::size_t kItemLength = 255;
  if (AProcessName.size() <= kItemLength) return AProcessName;
  std::size_t start = AProcessName.size() - kItemLength;
  while (AUtf8 && start < AProcessName.size() &&
         (static_cast<unsigned char>(AProcessName[start]) & 0xC0) == 0x80)
    ++start;
  return AProcessName.substr(start);
}

class TFirebirdQuery;

// What one connection holds, shared with its open queries so that none outlives the library.
struct TSession {
  TDynamicLibrary Library;
  TClientApi Api;
  isc_db_handle Database{};
  unsigned short Dialect = 3;
  std::set<TFirebirdQuery*> OpenQueries;

  ~TSession() { Detach(); }
  void Detach();

  [[noreturn]] void Raise(const TStatus& AStatus) const { throw EDatabaseError(ReasonText(Api, AStatus)); }
  void RequireAttached() const {
    if (Database == isc_db_handle{}) throw EDatabaseError("Die Datenbankverbindung ist geschlossen.");
  }
  isc_tr_handle StartTransaction(const char* ABlock, std::size_t ALength) {
    TStatus status;
    isc_tr_handle transaction{};
    // The variable arguments: a database handle, the block's length as an int, the block.
    if (Api.StartTransaction(status.Get(), &transaction, 1, &Database, static_cast<int>(ALength), ABlock) !=
        0)
      Raise(status);
    return transaction;
  }
  // Ends the transaction: committed, or rolled back when asked or when the commit fails. A
  // transaction that neither ends is left to the detach.
  void EndTransaction(isc_tr_handle& ATransaction, bool ACommit) {
    if (ATransaction == isc_tr_handle{}) return;
    TStatus status;
    if (!ACommit || Api.CommitTransaction(status.Get(), &ATransaction) != 0) {
      TStatus rollback;
      Api.RollbackTransaction(rollback.Get(), &ATransaction);
    }
    ATransaction = {};
  }
};

class TFirebirdQuery final : public IDatabaseQuery {
 public:
  explicit TFirebirdQuery(std::shared_ptr<TSession> ASession) : FSession(std::move(ASession)) {
    FSession->OpenQueries.insert(this);
  }
  ~TFirebirdQuery() override {
    Release();
    FSession->OpenQueries.erase(this);
  }
  TFirebirdQuery(const TFirebirdQuery&) = delete;
  TFirebirdQuery& operator=(const TFirebirdQuery&) = delete;

  void Open(const std::string& ASql) {
    const TClientApi& api = FSession->Api;
    FTransaction = FSession->StartTransaction(kReadTransaction, sizeof kReadTransaction);
    TStatus status;
    if (api.AllocateStatement(status.Get(), &FSession->Database, &FStatement) != 0) FSession->Raise(status);
    if (api.Prepare(status.Get(), &FTransaction, &FStatement, 0, ASql.c_str(), FSession->Dialect, nullptr) !=
        0)
      FSession->Raise(status);
    Describe();
    if (api.Execute(status.Get(), &FTransaction, &FStatement, SQLDA_VERSION1, nullptr) != 0)
      FSession->Raise(status);
    FCursorOpen = true;
  }

  bool Next() override {
    FOnRow = false;
    if (!FCursorOpen) {
      if (FClosed) throw EDatabaseError("Die Abfrage wurde geschlossen.");
      return false;
    }
    TStatus status;
    const ISC_STATUS result = FSession->Api.Fetch(status.Get(), &FStatement, SQLDA_VERSION1, Columns());
    if (result == 100) {
      FCursorOpen = false;  // the end of the data
      return false;
    }
    if (result != 0) FSession->Raise(status);
    FOnRow = true;
    return true;
  }

  TFieldValue FieldByName(const std::string& AName) const override {
    const XSQLDA* columns = Columns();
    const XSQLVAR* found = nullptr;
    for (int i = 0; i < columns->sqld && found == nullptr; ++i) {
      const XSQLVAR& column = columns->sqlvar[i];
      if (SameName(NameOf(column.aliasname, column.aliasname_length), AName) ||
          SameName(NameOf(column.sqlname, column.sqlname_length), AName))
        found = &column;
    }
    if (found == nullptr) throw EDatabaseError("Feld '" + AName + "' nicht gefunden");
    if (!FOnRow) throw EDatabaseError("Keine aktuelle Zeile für Feld '" + AName + "'");
    return FieldText(*found);
  }

  // Ends the query: statement (with its cursor), then transaction. Safe to call more than once.
  void Release() {
    if (FStatement != isc_stmt_handle{}) {
      TStatus status;
      FSession->Api.FreeStatement(status.Get(), &FStatement, DSQL_drop);
      FStatement = {};
    }
    FSession->EndTransaction(FTransaction, true);
    FCursorOpen = false;
    FOnRow = false;
    FClosed = true;
  }

 private:
  XSQLDA* Columns() { return reinterpret_cast<XSQLDA*>(FDescriptor.data()); }
  const XSQLDA* Columns() const { return reinterpret_cast<const XSQLDA*>(FDescriptor.data()); }

  // Memory for ABytes bytes, aligned for any type.
  static std::vector<std::max_align_t> Aligned(std::size_t ABytes) {
    return std::vector<std::max_align_t>(
        std::max<std::size_t>(1, (ABytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)));
  }

  // The output columns, each with a buffer of its own and a null indicator, in the types FieldText reads.
  void Describe() {
    ISC_SHORT count = 1;
    for (;;) {
      FDescriptor = Aligned(XSQLDA_LENGTH(count));
      XSQLDA* columns = Columns();
      columns->version = SQLDA_VERSION1;
      columns->sqln = count;
      TStatus status;
      if (FSession->Api.Describe(status.Get(), &FStatement, SQLDA_VERSION1, columns) != 0)
        FSession->Raise(status);
      if (columns->sqld <= columns->sqln) break;
      count = columns->sqld;
    }
    XSQLDA* columns = Columns();
    FNullFlags.assign(static_cast<std::size_t>(std::max<ISC_SHORT>(columns->sqld, 0)), 0);
    FData.resize(FNullFlags.size());
    for (std::size_t i = 0; i < FNullFlags.size(); ++i) {
      XSQLVAR& column = columns->sqlvar[i];
      PrepareFieldForText(column);
      FData[i] = Aligned(FieldDataLength(column));
      column.sqldata = reinterpret_cast<ISC_SCHAR*>(FData[i].data());
      column.sqlind = &FNullFlags[i];
    }
  }

  std::shared_ptr<TSession> FSession;
  isc_tr_handle FTransaction{};
  isc_stmt_handle FStatement{};
  std::vector<std::max_align_t> FDescriptor = Aligned(XSQLDA_LENGTH(1));  // the XSQLDA
  std::vector<std::vector<std::max_align_t>> FData;                       // one buffer per column
  std::vector<ISC_SHORT> FNullFlags;
  bool FCursorOpen = false;
  bool FOnRow = false;
  bool FClosed = false;
};

void TSession::Detach() {
  for (TFirebirdQuery* query : OpenQueries) query->Release();
  if (Database == isc_db_handle{}) return;
  TStatus status;
  // A connection the server ended refuses the detach; its handle is given up all the same.
  Api.DetachDatabase(status.Get(), &Database);
  Database = {};
}

class TFirebirdConnection final : public IDatabaseConnection {
 public:
  explicit TFirebirdConnection(std::shared_ptr<TSession> ASession) : FSession(std::move(ASession)) {}
  ~TFirebirdConnection() override { FSession->Detach(); }
  TFirebirdConnection(const TFirebirdConnection&) = delete;
  TFirebirdConnection& operator=(const TFirebirdConnection&) = delete;

  void ExecSQL(const std::string& ASql) override {
    FSession->RequireAttached();
    isc_tr_handle transaction = FSession->StartTransaction(kWriteTransaction, sizeof kWriteTransaction);
    TStatus status;
    if (FSession->Api.ExecuteImmediate(status.Get(), &FSession->Database, &transaction, 0, ASql.c_str(),
                                       FSession->Dialect, nullptr) != 0 ||
        FSession->Api.CommitTransaction(status.Get(), &transaction) != 0) {
      FSession->EndTransaction(transaction, false);
      FSession->Raise(status);
    }
  }

  std::unique_ptr<IDatabaseQuery> Open(const std::string& ASql) override {
    FSession->RequireAttached();
    auto query = std::make_unique<TFirebirdQuery>(FSession);
    query->Open(ASql);
    return query;
  }

  void Close() override { FSession->Detach(); }

 private:
  std::shared_ptr<TSession> FSession;
};

class TFirebirdClient final : public IDatabaseClient {
 public:
  std::unique_ptr<IDatabaseConnection> Connect(const TConnectionSettings& ASettings) override {
    const auto failure = [&](const std::string& AReason) {
      return EDatabaseError("Verbindung zur Datenbank " + ASettings.Database + " auf " + ASettings.Server +
                            ":" + std::to_string(ASettings.Port) + " fehlgeschlagen: " + AReason);
    };
    auto session = std::make_shared<TSession>();
    std::string reason;
    if (!session->Library.Load(ASettings.ClientLibrary, reason)) {
      throw failure("Die Client-Bibliothek " + ASettings.ClientLibrary +
                    " konnte nicht geladen werden: " + reason);
    }
    const std::string missing = FindEntryPoints(session->Library, session->Api);
    if (!missing.empty()) {
      throw failure("Die Client-Bibliothek " + ASettings.ClientLibrary + " bietet " + missing + " nicht an.");
    }
    // Unloading the client library costs tens of milliseconds (its threads end); a second reference
    // held by the client keeps it loaded between the many short connections of a run.
    if (FKeptLibraryPath != ASettings.ClientLibrary) {
      std::string ignored;
      if (FKeptLibrary.Load(ASettings.ClientLibrary, ignored)) FKeptLibraryPath = ASettings.ClientLibrary;
    }
    session->Dialect = static_cast<unsigned short>(ASettings.SQLDialect);

    // The request's texts go as the platform's client reads them; the values come back in UTF-8, the
    // connection's character set.
    const bool utf8 = FirebirdTextsInUtf8();
    const auto clientText = [utf8](const std::string& AText) { return utf8 ? AText : Utf8ToAnsi(AText); };
    TParameterBlock block;
    if (utf8) block.Tag(isc_dpb_utf8_filename);
    block.Text(isc_dpb_user_name, clientText(ASettings.User));
    block.Text(isc_dpb_password, clientText(ASettings.Password));
    block.Number(isc_dpb_sql_dialect, static_cast<std::uint32_t>(ASettings.SQLDialect));
    block.Text(isc_dpb_lc_ctype, "UTF8");
    if (!ASettings.ProcessName.empty())
      block.Text(isc_dpb_process_name, ProcessNameItem(clientText(ASettings.ProcessName), utf8));
    const std::string database =
        clientText(FirebirdDatabaseString(ASettings.Server, ASettings.Port, ASettings.Database));
    TStatus status;
    if (session->Api.AttachDatabase(status.Get(), 0, database.c_str(), &session->Database,
                                    static_cast<short>(block.Bytes().size()), block.Bytes().data()) != 0) {
      session->Database = {};
      throw failure(ReasonText(session->Api, status));
    }
    return std::make_unique<TFirebirdConnection>(std::move(session));
  }

 private:
  TDynamicLibrary FKeptLibrary;
  std::string FKeptLibraryPath;
};

}  // namespace

std::string FirebirdDatabaseString(const std::string& AServer, std::int32_t APort,
                                   const std::string& ADatabase) {
  if (AServer.empty()) return ADatabase;
  if (APort == 0) return AServer + ":" + ADatabase;
  return AServer + "/" + std::to_string(APort) + ":" + ADatabase;
}

std::shared_ptr<IDatabaseClient> CreateFirebirdClient() { return std::make_shared<TFirebirdClient>(); }
