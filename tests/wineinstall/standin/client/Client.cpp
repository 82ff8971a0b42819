// fbclient.dll of the Windows test installation: Firebird's C++ interface (master, util, provider,
// attachment, transaction, statement, result set, message metadata, status) over the stand-in server of
// the installation the library lies in. It implements what the backup engine calls; every other call
// answers "feature is not supported".

#include <ibase.h>
#include <windows.h>

#include <memory>
#include <set>

#include "../StandInFiles.h"
#include "Messages.h"
#include "ParameterBlock.h"
#include "Server.h"
#include "Status.h"

using namespace Firebird;

namespace standin {

namespace {

// The folder this library was loaded from: the installation folder.
std::string LibraryFolder() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&LibraryFolder), &module);
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  return FolderOf(Utf8FromWide(path, length));
}

[[noreturn]] void RaiseShutdown() { Raise(TErrorVector().Gds(isc_att_shutdown)); }

std::string StatementText(unsigned ALength, const char* AText) {
  if (AText == nullptr) return {};
  return ALength == 0 ? std::string(AText) : std::string(AText, ALength);
}

class TTransaction;

// What an attachment and everything opened through it share.
struct TSession {
  std::shared_ptr<TServer> Server;
  std::shared_ptr<TLiveAttachment> Live;
  std::set<const ITransaction*> Transactions;  // transaction objects that still exist
  int Active = 0;                              // transactions neither committed nor rolled back

  void RequireUsable() const {
    if (Live->Killed) RaiseShutdown();
  }
  TTransaction& RequireTransaction(ITransaction* ATransaction) const;
};

class TTransaction final : public TCounted<ITransactionImpl<TTransaction, TCheck>> {
 public:
  TTransaction(std::shared_ptr<TSession> ASession, bool AReadOnly)
      : FSession(std::move(ASession)), FReadOnly(AReadOnly) {
    FSession->Transactions.insert(this);
    ++FSession->Active;
  }
  // A transaction released without commit or rollback stays active at the server, as Firebird's does.
  ~TTransaction() override { FSession->Transactions.erase(this); }

  bool ReadOnly() const { return FReadOnly; }

  void commit(TCheck* AStatus) override { End(AStatus); }
  void rollback(TCheck* AStatus) override { End(AStatus); }
  void commitRetaining(TCheck* AStatus) override {
    Guarded(AStatus, [&] { FSession->RequireUsable(); });
  }
  void rollbackRetaining(TCheck* AStatus) override { commitRetaining(AStatus); }
  void getInfo(TCheck* AStatus, unsigned, const unsigned char*, unsigned, unsigned char*) override {
    Unsupported(AStatus);
  }
  void prepare(TCheck* AStatus, unsigned, const unsigned char*) override { Unsupported(AStatus); }
  void disconnect(TCheck* AStatus) override { Unsupported(AStatus); }
  ITransaction* join(TCheck* AStatus, ITransaction*) override {
    Unsupported(AStatus);
    return nullptr;
  }
  ITransaction* validate(TCheck* AStatus, IAttachment*) override {
    Unsupported(AStatus);
    return nullptr;
  }
  ITransaction* enterDtc(TCheck* AStatus) override {
    Unsupported(AStatus);
    return nullptr;
  }

 private:
  // Commit and rollback end the transaction and, when they succeed, release the caller's reference.
  void End(TCheck* AStatus) {
    const bool ended = Guarded(AStatus, false, [&] {
      FSession->RequireUsable();
      return true;
    });
    if (!ended) return;
    --FSession->Active;
    release();
  }

  std::shared_ptr<TSession> FSession;
  bool FReadOnly;
};

TTransaction& TSession::RequireTransaction(ITransaction* ATransaction) const {
  if (ATransaction == nullptr || Transactions.count(ATransaction) == 0)
    Raise(TErrorVector().Gds(isc_bad_trans_handle));
  return *static_cast<TTransaction*>(ATransaction);
}

// The delete, run through a statement or directly on the attachment.
ITransaction* ExecuteDelete(TSession& ASession, ITransaction* ATransaction, std::uint64_t& AAffected) {
  ASession.RequireUsable();
  TTransaction& transaction = ASession.RequireTransaction(ATransaction);
  if (transaction.ReadOnly()) Raise(TErrorVector().Gds(isc_read_only_trans));
  AAffected = ASession.Server->Delete(*ASession.Live);
  return ATransaction;
}

class TResultSet final : public TCounted<IResultSetImpl<TResultSet, TCheck>> {
 public:
  TResultSet(std::shared_ptr<TSession> ASession, const std::vector<TColumn>& AColumns,
             std::vector<TRow> ARows, std::vector<TField> AFormat)
      : FSession(std::move(ASession)),
        FColumns(AColumns),
        FRows(std::move(ARows)),
        FFormat(std::move(AFormat)) {}

  int fetchNext(TCheck* AStatus, void* AMessage) override {
    return Guarded(AStatus, static_cast<int>(IStatus::RESULT_ERROR), [&] {
      FSession->RequireUsable();
      if (FNext >= FRows.size()) {
        FNext = FRows.size() + 1;  // past the end
        return static_cast<int>(IStatus::RESULT_NO_DATA);
      }
      PutRow(FFormat, FColumns, FRows[FNext++], static_cast<unsigned char*>(AMessage));
      return static_cast<int>(IStatus::RESULT_OK);
    });
  }
  FB_BOOLEAN isEof(TCheck*) override { return FNext > FRows.size(); }
  FB_BOOLEAN isBof(TCheck*) override { return FNext == 0; }
  IMessageMetadata* getMetadata(TCheck*) override { return new TMetadata(FFormat); }
  void close(TCheck*) override { release(); }

  int fetchPrior(TCheck* AStatus, void*) override { return NotScrollable(AStatus); }
  int fetchFirst(TCheck* AStatus, void*) override { return NotScrollable(AStatus); }
  int fetchLast(TCheck* AStatus, void*) override { return NotScrollable(AStatus); }
  int fetchAbsolute(TCheck* AStatus, int, void*) override { return NotScrollable(AStatus); }
  int fetchRelative(TCheck* AStatus, int, void*) override { return NotScrollable(AStatus); }
  void setDelayedOutputFormat(TCheck* AStatus, IMessageMetadata*) override { Unsupported(AStatus); }

 private:
  static int NotScrollable(TCheck* AStatus) {
    Unsupported(AStatus);
    return IStatus::RESULT_ERROR;
  }

  std::shared_ptr<TSession> FSession;
  const std::vector<TColumn>& FColumns;
  std::vector<TRow> FRows;
  std::vector<TField> FFormat;
  std::size_t FNext = 0;
};

class TStatement final : public TCounted<IStatementImpl<TStatement, TCheck>> {
 public:
  TStatement(std::shared_ptr<TSession> ASession, TStatementKind AKind)
      : FSession(std::move(ASession)), FKind(AKind) {}

  unsigned getType(TCheck*) override {
    return ReturnsRows(FKind) ? isc_info_sql_stmt_select : isc_info_sql_stmt_delete;
  }
  unsigned getFlags(TCheck*) override { return ReturnsRows(FKind) ? FLAG_HAS_CURSOR : 0; }
  const char* getPlan(TCheck*, FB_BOOLEAN) override {
    return FKind == TStatementKind::ShutdownMode ? "PLAN (MON$DATABASE NATURAL)"
                                                 : "PLAN (MON$ATTACHMENTS NATURAL)";
  }
  ISC_UINT64 getAffectedRecords(TCheck*) override { return FAffected; }
  IMessageMetadata* getInputMetadata(TCheck*) override { return new TMetadata({}); }
  IMessageMetadata* getOutputMetadata(TCheck*) override {
    return new TMetadata(DescribedFields(StatementColumns(FKind)));
  }

  ITransaction* execute(TCheck* AStatus, ITransaction* ATransaction, IMessageMetadata*, void*,
                        IMessageMetadata*, void*) override {
    return Guarded(AStatus, static_cast<ITransaction*>(nullptr), [&] {
      if (ReturnsRows(FKind)) RaiseUnsupported();
      return ExecuteDelete(*FSession, ATransaction, FAffected);
    });
  }

  IResultSet* openCursor(TCheck* AStatus, ITransaction* ATransaction, IMessageMetadata*, void*,
                         IMessageMetadata* AOutput, unsigned) override {
    return Guarded(AStatus, static_cast<IResultSet*>(nullptr), [&]() -> IResultSet* {
      FSession->RequireUsable();
      FSession->RequireTransaction(ATransaction);
      if (!ReturnsRows(FKind))
        Raise(TErrorVector().Gds(isc_dsql_error).Gds(isc_random).Str("Statement has no cursor"));
      const std::vector<TColumn>& columns = StatementColumns(FKind);
      std::vector<TField> format = AOutput ? FormatOf(AOutput) : DescribedFields(columns);
      if (format.size() != columns.size())
        Raise(TErrorVector().Gds(isc_dsql_error).Gds(isc_random).Str("Wrong number of message fields"));
      return new TResultSet(FSession, columns, FSession->Server->Query(*FSession->Live, FKind),
                            std::move(format));
    });
  }

  void setCursorName(TCheck*, const char*) override {}
  void free(TCheck*) override { release(); }
  void getInfo(TCheck* AStatus, unsigned, const unsigned char*, unsigned, unsigned char*) override {
    Unsupported(AStatus);
  }

 private:
  std::shared_ptr<TSession> FSession;
  TStatementKind FKind;
  std::uint64_t FAffected = 0;
};

class TAttachment final : public TCounted<IAttachmentImpl<TAttachment, TCheck>> {
 public:
  explicit TAttachment(std::shared_ptr<TSession> ASession) : FSession(std::move(ASession)) {}

  ITransaction* startTransaction(TCheck* AStatus, unsigned ALength, const unsigned char* ABlock) override {
    return Guarded(AStatus, static_cast<ITransaction*>(nullptr), [&]() -> ITransaction* {
      FSession->RequireUsable();
      return new TTransaction(FSession, ReadOnlyTransaction(ABlock, ALength));
    });
  }

  IStatement* prepare(TCheck* AStatus, ITransaction* ATransaction, unsigned ALength, const char* AText,
                      unsigned, unsigned) override {
    return Guarded(AStatus, static_cast<IStatement*>(nullptr), [&]() -> IStatement* {
      FSession->RequireUsable();
      if (ATransaction) FSession->RequireTransaction(ATransaction);
      const std::string sql = StatementText(ALength, AText);
      FSession->Server->LogStatement(*FSession->Live, sql);
      return new TStatement(FSession, RecogniseStatement(sql));
    });
  }

  ITransaction* execute(TCheck* AStatus, ITransaction* ATransaction, unsigned ALength, const char* AText,
                        unsigned, IMessageMetadata*, void*, IMessageMetadata*, void*) override {
    return Guarded(AStatus, static_cast<ITransaction*>(nullptr), [&] {
      FSession->RequireUsable();
      const std::string sql = StatementText(ALength, AText);
      FSession->Server->LogStatement(*FSession->Live, sql);
      if (ReturnsRows(RecogniseStatement(sql))) RaiseUnsupported();
      std::uint64_t affected = 0;
      return ExecuteDelete(*FSession, ATransaction, affected);
    });
  }

  void ping(TCheck* AStatus) override {
    Guarded(AStatus, [&] { FSession->RequireUsable(); });
  }

  // Detach succeeds only without active transactions, and then releases the caller's reference.
  void detach(TCheck* AStatus) override {
    const bool detached = Guarded(AStatus, false, [&] {
      FSession->RequireUsable();
      if (FSession->Active > 0) Raise(TErrorVector().Gds(isc_open_trans).Num(FSession->Active));
      FSession->Server->Detach(*FSession->Live);
      return true;
    });
    if (detached) release();
  }

  void getInfo(TCheck* AStatus, unsigned, const unsigned char*, unsigned, unsigned char*) override {
    Unsupported(AStatus);
  }
  ITransaction* reconnectTransaction(TCheck* AStatus, unsigned, const unsigned char*) override {
    Unsupported(AStatus);
    return nullptr;
  }
  IRequest* compileRequest(TCheck* AStatus, unsigned, const unsigned char*) override {
    Unsupported(AStatus);
    return nullptr;
  }
  void transactRequest(TCheck* AStatus, ITransaction*, unsigned, const unsigned char*, unsigned,
                       const unsigned char*, unsigned, unsigned char*) override {
    Unsupported(AStatus);
  }
  IBlob* createBlob(TCheck* AStatus, ITransaction*, ISC_QUAD*, unsigned, const unsigned char*) override {
    Unsupported(AStatus);
    return nullptr;
  }
  IBlob* openBlob(TCheck* AStatus, ITransaction*, ISC_QUAD*, unsigned, const unsigned char*) override {
    Unsupported(AStatus);
    return nullptr;
  }
  int getSlice(TCheck* AStatus, ITransaction*, ISC_QUAD*, unsigned, const unsigned char*, unsigned,
               const unsigned char*, int, unsigned char*) override {
    Unsupported(AStatus);
    return 0;
  }
  void putSlice(TCheck* AStatus, ITransaction*, ISC_QUAD*, unsigned, const unsigned char*, unsigned,
                const unsigned char*, int, unsigned char*) override {
    Unsupported(AStatus);
  }
  void executeDyn(TCheck* AStatus, ITransaction*, unsigned, const unsigned char*) override {
    Unsupported(AStatus);
  }
  IResultSet* openCursor(TCheck* AStatus, ITransaction*, unsigned, const char*, unsigned, IMessageMetadata*,
                         void*, IMessageMetadata*, const char*, unsigned) override {
    Unsupported(AStatus);
    return nullptr;
  }
  IEvents* queEvents(TCheck* AStatus, IEventCallback*, unsigned, const unsigned char*) override {
    Unsupported(AStatus);
    return nullptr;
  }
  void cancelOperation(TCheck* AStatus, int) override { Unsupported(AStatus); }
  void dropDatabase(TCheck* AStatus) override { Unsupported(AStatus); }

 private:
  std::shared_ptr<TSession> FSession;
};

class TProvider final : public TCounted<IProviderImpl<TProvider, TCheck>> {
 public:
  IAttachment* attachDatabase(TCheck* AStatus, const char* AFileName, unsigned ALength,
                              const unsigned char* ABlock) override {
    return Guarded(AStatus, static_cast<IAttachment*>(nullptr), [&]() -> IAttachment* {
      TAttachRequest request;
      bool utf8 = false;
      bool processGiven = false;
      for (const TClumplet& item : ReadDatabaseBlock(ABlock, ALength)) {
        if (item.Tag == isc_dpb_user_name) request.User = item.Data;
        if (item.Tag == isc_dpb_password) request.Password = item.Data;
        if (item.Tag == isc_dpb_utf8_filename) utf8 = true;
        if (item.Tag == isc_dpb_process_name) {
          request.Process = item.Data;
          processGiven = true;
        }
      }
      request.DatabaseString = AFileName ? AFileName : "";
      // Without the UTF-8 tag the texts of the block are in the ANSI code page.
      if (!utf8) {
        for (std::string* text :
             {&request.User, &request.Password, &request.Process, &request.DatabaseString})
          *text = FromCodePage(*text, CP_ACP);
      }
      // The client library reports its own program when the caller names none.
      if (!processGiven) request.Process = ExecutablePath();

      auto session = std::make_shared<TSession>();
      session->Server = std::make_shared<TServer>(LibraryFolder());
      session->Live = session->Server->Attach(request);
      return new TAttachment(session);
    });
  }

  IAttachment* createDatabase(TCheck* AStatus, const char*, unsigned, const unsigned char*) override {
    Unsupported(AStatus);
    return nullptr;
  }
  IService* attachServiceManager(TCheck* AStatus, const char*, unsigned, const unsigned char*) override {
    Unsupported(AStatus);
    return nullptr;
  }
  void shutdown(TCheck*, unsigned, const int) override {}
  void setDbCryptCallback(TCheck*, ICryptKeyCallback*) override {}
  void setOwner(IReferenceCounted*) override {}
  IReferenceCounted* getOwner() override { return nullptr; }
};

class TUtil final : public IUtilImpl<TUtil, TCheck> {
 public:
  unsigned formatStatus(char* ABuffer, unsigned ASize, IStatus* AStatus) override {
    // Errors, then warnings, joined as Firebird joins their messages.
    const unsigned state = AStatus->getState();
    std::string text = (state & IStatus::STATE_ERRORS) ? FormatStatus(AStatus->getErrors()) : std::string();
    const std::string warnings =
        (state & IStatus::STATE_WARNINGS) ? FormatStatus(AStatus->getWarnings()) : "";
    if (!text.empty() && !warnings.empty()) text += "\n-";
    text += warnings;
    if (ASize == 0) return 0;
    const unsigned length = static_cast<unsigned>(std::min<std::size_t>(text.size(), ASize - 1));
    text.copy(ABuffer, length);
    ABuffer[length] = '\0';
    return length;
  }

  IXpbBuilder* getXpbBuilder(TCheck* AStatus, unsigned AKind, const unsigned char* ABuffer,
                             unsigned ALength) override {
    return Guarded(AStatus, static_cast<IXpbBuilder*>(nullptr), [&]() -> IXpbBuilder* {
      if (AKind != IXpbBuilder::DPB) RaiseUnsupported();
      return new TXpbBuilder(ABuffer, ALength);
    });
  }

  unsigned getClientVersion() override { return 3u << 8; }
  void decodeDate(ISC_DATE ADate, unsigned* AYear, unsigned* AMonth, unsigned* ADay) override {
    DecodeDate(ADate, AYear, AMonth, ADay);
  }
  void decodeTime(ISC_TIME ATime, unsigned* AHours, unsigned* AMinutes, unsigned* ASeconds,
                  unsigned* AFractions) override {
    DecodeTime(ATime, AHours, AMinutes, ASeconds, AFractions);
  }
  ISC_DATE encodeDate(unsigned AYear, unsigned AMonth, unsigned ADay) override {
    return EncodeDate(AYear, AMonth, ADay);
  }
  ISC_TIME encodeTime(unsigned AHours, unsigned AMinutes, unsigned ASeconds, unsigned AFractions) override {
    return EncodeTime(AHours, AMinutes, ASeconds, AFractions);
  }

  void getFbVersion(TCheck* AStatus, IAttachment*, IVersionCallback*) override { Unsupported(AStatus); }
  void loadBlob(TCheck* AStatus, ISC_QUAD*, IAttachment*, ITransaction*, const char*, FB_BOOLEAN) override {
    Unsupported(AStatus);
  }
  void dumpBlob(TCheck* AStatus, ISC_QUAD*, IAttachment*, ITransaction*, const char*, FB_BOOLEAN) override {
    Unsupported(AStatus);
  }
  void getPerfCounters(TCheck* AStatus, IAttachment*, const char*, ISC_INT64*) override {
    Unsupported(AStatus);
  }
  IAttachment* executeCreateDatabase(TCheck* AStatus, unsigned, const char*, unsigned, FB_BOOLEAN*) override {
    Unsupported(AStatus);
    return nullptr;
  }
  unsigned setOffsets(TCheck* AStatus, IMessageMetadata*, IOffsetsCallback*) override {
    Unsupported(AStatus);
    return 0;
  }
};

class TMaster final : public IMasterImpl<TMaster, TCheck> {
 public:
  IStatus* getStatus() override { return new TStatus; }
  IProvider* getDispatcher() override { return new TProvider; }
  IUtil* getUtilInterface() override { return &FUtil; }
  IMetadataBuilder* getMetadataBuilder(TCheck*, unsigned ACount) override {
    return new TMetadataBuilder(std::vector<TField>(ACount));
  }
  IPluginManager* getPluginManager() override { return nullptr; }
  ITimerControl* getTimerControl() override { return nullptr; }
  IDtc* getDtc() override { return nullptr; }
  IAttachment* registerAttachment(IProvider*, IAttachment* AAttachment) override { return AAttachment; }
  ITransaction* registerTransaction(IAttachment*, ITransaction* ATransaction) override {
    return ATransaction;
  }
  int serverMode(int) override { return 0; }
  IConfigManager* getConfigManager() override { return nullptr; }
  FB_BOOLEAN getProcessExiting() override { return false; }

 private:
  TUtil FUtil;
};

}  // namespace

}  // namespace standin

// Exported by name through fbclient.def.
extern "C" IMaster* ISC_EXPORT fb_get_master_interface() {
  static standin::TMaster master;
  return &master;
}
