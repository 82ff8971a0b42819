// IDatabaseClient over Firebird's own C++ interface. The client library is loaded for every
// connection, so the settings (and the installation folder) are taken anew each time; everything a
// connection acquired is released in reverse order, on every path.

#include <firebird/Interface.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <vector>

#include "backup/DatabaseClient.h"
#include "foundation/Exceptions.h"
#include "platform/DynamicLibrary.h"

namespace {

using Firebird::FbException;
using Firebird::IAttachment;
using Firebird::IMaster;
using Firebird::IMessageMetadata;
using Firebird::IMetadataBuilder;
using Firebird::IProvider;
using Firebird::IResultSet;
using Firebird::IStatement;
using Firebird::IStatus;
using Firebird::ITransaction;
using Firebird::IUtil;
using Firebird::IXpbBuilder;

// Status object for calls that raise FbException; disposed with its scope.
class TThrowStatus {
 public:
  explicit TThrowStatus(IMaster* AMaster) : FWrapper(AMaster->getStatus()) {}
  ~TThrowStatus() { FWrapper.dispose(); }
  TThrowStatus(const TThrowStatus&) = delete;
  TThrowStatus& operator=(const TThrowStatus&) = delete;
  Firebird::ThrowStatusWrapper* Get() { return &FWrapper; }

 private:
  Firebird::ThrowStatusWrapper FWrapper;
};

// Status object for clean-up calls, whose failure is answered by releasing instead.
class TCheckStatus {
 public:
  explicit TCheckStatus(IMaster* AMaster) : FWrapper(AMaster->getStatus()) {}
  ~TCheckStatus() { FWrapper.dispose(); }
  TCheckStatus(const TCheckStatus&) = delete;
  TCheckStatus& operator=(const TCheckStatus&) = delete;
  Firebird::CheckStatusWrapper* Get() { return &FWrapper; }
  bool Failed() const { return (FWrapper.getState() & IStatus::STATE_ERRORS) != 0; }

 private:
  Firebird::CheckStatusWrapper FWrapper;
};

std::string StatusText(IUtil* AUtil, IStatus* AStatus) {
  char buffer[4096];
  const unsigned length = AUtil->formatStatus(buffer, sizeof buffer, AStatus);
  std::string text(buffer, std::min<size_t>(length, sizeof buffer));
  text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

bool SameName(const std::string& A, const std::string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

const unsigned char kReadTransaction[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                          isc_tpb_rec_version, isc_tpb_nowait};
const unsigned char kWriteTransaction[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                           isc_tpb_rec_version, isc_tpb_nowait};

// Room for any non-text value (numbers, dates, times, booleans) converted to text by the server.
constexpr unsigned kValueTextLength = 64;

class TFirebirdQuery;

// What one connection holds, shared with its open queries so that none outlives the library.
// Members are released in reverse order: attachment, provider, then the library.
struct TSession {
  TDynamicLibrary Library;
  IMaster* Master = nullptr;
  IUtil* Util = nullptr;
  IProvider* Provider = nullptr;
  IAttachment* Attachment = nullptr;
  unsigned Dialect = 3;
  std::set<TFirebirdQuery*> OpenQueries;

  ~TSession();
  void Detach();

  [[noreturn]] void Raise(const FbException& AError) const {
    throw EDatabaseError(StatusText(Util, AError.getStatus()));
  }
  void RequireAttached() const {
    if (Attachment == nullptr) throw EDatabaseError("Die Datenbankverbindung ist geschlossen.");
  }
};

void ReleaseTransaction(IMaster* AMaster, ITransaction*& ATransaction, bool ACommit) {
  if (ATransaction == nullptr) return;
  TCheckStatus status(AMaster);
  if (ACommit) {
    ATransaction->commit(status.Get());
  } else {
    ATransaction->rollback(status.Get());
  }
  // commit and rollback release the interface only when they succeed.
  if (status.Failed()) ATransaction->release();
  ATransaction = nullptr;
}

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
    TThrowStatus status(FSession->Master);
    try {
      IAttachment* attachment = FSession->Attachment;
      FTransaction = attachment->startTransaction(status.Get(), sizeof kReadTransaction, kReadTransaction);
      FStatement = attachment->prepare(status.Get(), FTransaction, 0, ASql.c_str(), FSession->Dialect,
                                       IStatement::PREPARE_PREFETCH_METADATA);
      DescribeAsText(status);
      FCursor = FStatement->openCursor(status.Get(), FTransaction, nullptr, nullptr, FMetadata, 0);
    } catch (const FbException& error) {
      FSession->Raise(error);
    }
  }

  bool Next() override {
    FOnRow = false;
    if (FCursor == nullptr) {
      if (FClosed) throw EDatabaseError("Die Abfrage wurde geschlossen.");
      return false;
    }
    TThrowStatus status(FSession->Master);
    try {
      if (FCursor->fetchNext(status.Get(), FBuffer.data()) == IStatus::RESULT_OK) {
        FOnRow = true;
        return true;
      }
    } catch (const FbException& error) {
      FSession->Raise(error);
    }
    return false;
  }

  TFieldValue FieldByName(const std::string& AName) const override {
    const auto column = std::find_if(FColumns.begin(), FColumns.end(), [&](const TColumn& AColumn) {
      return SameName(AColumn.Alias, AName) || SameName(AColumn.Field, AName);
    });
    if (column == FColumns.end()) throw EDatabaseError("Feld '" + AName + "' nicht gefunden");
    if (!FOnRow) throw EDatabaseError("Keine aktuelle Zeile für Feld '" + AName + "'");
    short isNull = 0;
    std::memcpy(&isNull, FBuffer.data() + column->NullOffset, sizeof isNull);
    if (isNull != 0) return std::nullopt;
    unsigned short length = 0;
    std::memcpy(&length, FBuffer.data() + column->Offset, sizeof length);
    std::string value(reinterpret_cast<const char*>(FBuffer.data() + column->Offset + sizeof length), length);
    // Fixed-length text comes padded with blanks; the value is the text without them.
    if (column->Fixed) value.erase(value.find_last_not_of(' ') + 1);
    return value;
  }

  // Ends the query: cursor, statement, transaction, metadata. Safe to call more than once.
  void Release() {
    IMaster* master = FSession->Master;
    if (FCursor != nullptr) {
      TCheckStatus status(master);
      FCursor->close(status.Get());
      if (status.Failed()) FCursor->release();
      FCursor = nullptr;
    }
    if (FStatement != nullptr) {
      TCheckStatus status(master);
      FStatement->free(status.Get());
      if (status.Failed()) FStatement->release();
      FStatement = nullptr;
    }
    ReleaseTransaction(master, FTransaction, true);
    if (FMetadata != nullptr) {
      FMetadata->release();
      FMetadata = nullptr;
    }
    FOnRow = false;
    FClosed = true;
  }

 private:
  struct TColumn {
    std::string Field;
    std::string Alias;
    unsigned Offset = 0;
    unsigned NullOffset = 0;
    bool Fixed = false;
  };

  // Asks the server for every column as nullable variable-length text, so that each value reads as
  // text whatever its type.
  void DescribeAsText(TThrowStatus& AStatus) {
    IMessageMetadata* described = FStatement->getOutputMetadata(AStatus.Get());
    IMetadataBuilder* builder = nullptr;
    try {
      const unsigned count = described->getCount(AStatus.Get());
      builder = described->getBuilder(AStatus.Get());
      std::vector<bool> fixed(count);
      for (unsigned i = 0; i < count; ++i) {
        const unsigned type = described->getType(AStatus.Get(), i) & ~1u;
        const bool text = type == SQL_TEXT || type == SQL_VARYING;
        fixed[i] = type == SQL_TEXT;
        builder->setType(AStatus.Get(), i, SQL_VARYING + 1);
        builder->setScale(AStatus.Get(), i, 0);
        builder->setLength(AStatus.Get(), i,
                           text ? std::max(described->getLength(AStatus.Get(), i), 1u) : kValueTextLength);
      }
      FMetadata = builder->getMetadata(AStatus.Get());
      builder->release();
      builder = nullptr;
      for (unsigned i = 0; i < count; ++i) {
        FColumns.push_back(TColumn{
            described->getField(AStatus.Get(), i), described->getAlias(AStatus.Get(), i),
            FMetadata->getOffset(AStatus.Get(), i), FMetadata->getNullOffset(AStatus.Get(), i), fixed[i]});
      }
      FBuffer.assign(FMetadata->getMessageLength(AStatus.Get()), 0);
    } catch (...) {
      if (builder != nullptr) builder->release();
      described->release();
      throw;
    }
    described->release();
  }

  std::shared_ptr<TSession> FSession;
  ITransaction* FTransaction = nullptr;
  IStatement* FStatement = nullptr;
  IMessageMetadata* FMetadata = nullptr;
  IResultSet* FCursor = nullptr;
  std::vector<TColumn> FColumns;
  std::vector<unsigned char> FBuffer;
  bool FOnRow = false;
  bool FClosed = false;
};

TSession::~TSession() {
  Detach();
  if (Provider != nullptr) Provider->release();
}

void TSession::Detach() {
  for (TFirebirdQuery* query : OpenQueries) query->Release();
  if (Attachment == nullptr) return;
  TCheckStatus status(Master);
  Attachment->detach(status.Get());
  // detach releases the interface only when it succeeds (a connection the server ended does not).
  if (status.Failed()) Attachment->release();
  Attachment = nullptr;
}

class TFirebirdConnection final : public IDatabaseConnection {
 public:
  explicit TFirebirdConnection(std::shared_ptr<TSession> ASession) : FSession(std::move(ASession)) {}
  ~TFirebirdConnection() override { FSession->Detach(); }
  TFirebirdConnection(const TFirebirdConnection&) = delete;
  TFirebirdConnection& operator=(const TFirebirdConnection&) = delete;

  void ExecSQL(const std::string& ASql) override {
    FSession->RequireAttached();
    TThrowStatus status(FSession->Master);
    ITransaction* transaction = nullptr;
    try {
      IAttachment* attachment = FSession->Attachment;
      transaction = attachment->startTransaction(status.Get(), sizeof kWriteTransaction, kWriteTransaction);
      ITransaction* after = attachment->execute(status.Get(), transaction, 0, ASql.c_str(), FSession->Dialect,
                                                nullptr, nullptr, nullptr, nullptr);
      if (after != nullptr) transaction = after;
      transaction->commit(status.Get());
      transaction = nullptr;
    } catch (const FbException& error) {
      ReleaseTransaction(FSession->Master, transaction, false);
      FSession->Raise(error);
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

struct TXpbDeleter {
  void operator()(IXpbBuilder* ABuilder) const { ABuilder->dispose(); }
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
    using TGetMaster = IMaster* (*)();
    const auto getMaster = reinterpret_cast<TGetMaster>(session->Library.Symbol("fb_get_master_interface"));
    if (getMaster == nullptr) {
      throw failure("Die Client-Bibliothek " + ASettings.ClientLibrary +
                    " bietet fb_get_master_interface nicht an.");
    }
    // Unloading the client library costs tens of milliseconds (its threads and plugins end); a second
    // reference held by the client keeps it loaded between the many short connections of a run.
    if (FKeptLibraryPath != ASettings.ClientLibrary) {
      std::string ignored;
      if (FKeptLibrary.Load(ASettings.ClientLibrary, ignored)) FKeptLibraryPath = ASettings.ClientLibrary;
    }
    session->Master = getMaster();
    session->Util = session->Master->getUtilInterface();
    session->Provider = session->Master->getDispatcher();
    session->Dialect = static_cast<unsigned>(ASettings.SQLDialect);

    const std::string database = FirebirdDatabaseString(ASettings.Server, ASettings.Port, ASettings.Database);
    TThrowStatus status(session->Master);
    try {
      std::unique_ptr<IXpbBuilder, TXpbDeleter> dpb(
          session->Util->getXpbBuilder(status.Get(), IXpbBuilder::DPB, nullptr, 0));
      // Every text in the parameter block is UTF-8, as the program's strings are.
      dpb->insertTag(status.Get(), isc_dpb_utf8_filename);
      dpb->insertString(status.Get(), isc_dpb_user_name, ASettings.User.c_str());
      dpb->insertString(status.Get(), isc_dpb_password, ASettings.Password.c_str());
      dpb->insertInt(status.Get(), isc_dpb_sql_dialect, ASettings.SQLDialect);
      dpb->insertString(status.Get(), isc_dpb_lc_ctype, "UTF8");
      if (!ASettings.ProcessName.empty()) {
        dpb->insertString(status.Get(), isc_dpb_process_name, ASettings.ProcessName.c_str());
      }
      session->Attachment = session->Provider->attachDatabase(
          status.Get(), database.c_str(), dpb->getBufferLength(status.Get()), dpb->getBuffer(status.Get()));
    } catch (const FbException& error) {
      throw failure(StatusText(session->Util, error.getStatus()));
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
