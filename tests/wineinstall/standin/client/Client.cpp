// fbclient.dll of the Windows test installation: the classic entry points of Firebird's client library
// that the backup engine calls, exported as a Firebird 2.5 client exports them (fbclient.def: undecorated
// names, __stdcall on 32-bit Windows, isc_start_transaction with its variable arguments __cdecl), over
// the stand-in server of the installation the library lies in. It offers no object interface
// (fb_get_master_interface); every option the engine never uses answers "feature is not supported".

#include <ibase.h>
#include <windows.h>

#include <cstdarg>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

#include "../StandInFiles.h"
#include "../intl/Recode.h"
#include "Messages.h"
#include "ParameterBlock.h"
#include "Server.h"
#include "Status.h"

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

// Texts between UTF-8 and the ANSI code page, through the library beside this one.
std::string Recoded(const std::string& AText, UINT AFrom, UINT ATo) {
  const int length = StandInRecode(AFrom, ATo, AText.data(), static_cast<int>(AText.size()), nullptr, 0);
  std::string converted(static_cast<std::size_t>(length), '\0');
  StandInRecode(AFrom, ATo, AText.data(), static_cast<int>(AText.size()), converted.data(), length);
  return converted;
}

std::string StatementText(unsigned short ALength, const char* AText) {
  if (AText == nullptr) return {};
  return ALength == 0 ? std::string(AText) : std::string(AText, ALength);
}

// Handles are numbers (32-bit Windows: pointer-sized values); 0 is no handle.
template <typename THandle = FB_API_HANDLE>
THandle HandleOf(std::uintptr_t ANumber) {
  if constexpr (std::is_pointer_v<THandle>) {
    return reinterpret_cast<THandle>(ANumber);
  } else {
    return static_cast<THandle>(ANumber);
  }
}

template <typename THandle>
std::uintptr_t NumberOf(THandle AHandle) {
  if constexpr (std::is_pointer_v<THandle>) {
    return reinterpret_cast<std::uintptr_t>(AHandle);
  } else {
    return static_cast<std::uintptr_t>(AHandle);
  }
}

struct TAttachment {
  std::shared_ptr<TServer> Server;
  std::shared_ptr<TLiveAttachment> Live;
  int Active = 0;  // transactions neither committed nor rolled back
};

struct TTransaction {
  std::uintptr_t Attachment = 0;
  bool ReadOnly = false;
};

struct TStatement {
  std::uintptr_t Attachment = 0;
  bool Prepared = false;
  TStatementKind Kind = TStatementKind::Count;
  bool CursorOpen = false;
  std::vector<TRow> Rows;
  std::size_t Next = 0;
};

// Everything the handles of this process stand for.
class THandles {
 public:
  std::recursive_mutex Mutex;

  TAttachment& Attachment(const isc_db_handle* AHandle) {
    return Find(FAttachments, AHandle, isc_bad_db_handle);
  }
  TTransaction& Transaction(const isc_tr_handle* AHandle) {
    return Find(FTransactions, AHandle, isc_bad_trans_handle);
  }
  TStatement& Statement(const isc_stmt_handle* AHandle) {
    return Find(FStatements, AHandle, isc_bad_stmt_handle);
  }
  // The attachment a transaction or statement belongs to; a deleted attachment ends every call.
  TAttachment& UsableAttachment(std::uintptr_t ANumber) {
    const auto found = FAttachments.find(ANumber);
    if (found == FAttachments.end()) Raise(TErrorVector().Gds(isc_bad_db_handle));
    if (found->second.Live->Killed) Raise(TErrorVector().Gds(isc_att_shutdown));
    return found->second;
  }

  template <typename T>
  FB_API_HANDLE Add(std::map<std::uintptr_t, T>& AMap, T AValue) {
    const std::uintptr_t number = ++FLastNumber;
    AMap.emplace(number, std::move(AValue));
    return HandleOf(number);
  }
  FB_API_HANDLE AddAttachment(TAttachment AValue) { return Add(FAttachments, std::move(AValue)); }
  FB_API_HANDLE AddTransaction(TTransaction AValue) { return Add(FTransactions, std::move(AValue)); }
  FB_API_HANDLE AddStatement(TStatement AValue) { return Add(FStatements, std::move(AValue)); }

  void RemoveAttachment(isc_db_handle* AHandle) { Remove(FAttachments, AHandle); }
  void RemoveTransaction(isc_tr_handle* AHandle) { Remove(FTransactions, AHandle); }
  void RemoveStatement(isc_stmt_handle* AHandle) { Remove(FStatements, AHandle); }

 private:
  template <typename T>
  T& Find(std::map<std::uintptr_t, T>& AMap, const FB_API_HANDLE* AHandle, std::intptr_t AError) {
    const auto found = AHandle ? AMap.find(NumberOf(*AHandle)) : AMap.end();
    if (found == AMap.end()) Raise(TErrorVector().Gds(AError));
    return found->second;
  }
  template <typename T>
  void Remove(std::map<std::uintptr_t, T>& AMap, FB_API_HANDLE* AHandle) {
    AMap.erase(NumberOf(*AHandle));
    *AHandle = HandleOf(0);
  }

  std::map<std::uintptr_t, TAttachment> FAttachments;
  std::map<std::uintptr_t, TTransaction> FTransactions;
  std::map<std::uintptr_t, TStatement> FStatements;
  std::uintptr_t FLastNumber = 0;
};

THandles& Handles() {
  static THandles handles;
  return handles;
}

void RequireNoHandle(const FB_API_HANDLE* AHandle, std::intptr_t AError) {
  if (AHandle == nullptr || NumberOf(*AHandle) != 0) Raise(TErrorVector().Gds(AError));
}

// The delete, run directly or through a prepared statement.
void ExecuteDelete(TAttachment& AAttachment, const TTransaction& ATransaction) {
  if (ATransaction.ReadOnly) Raise(TErrorVector().Gds(isc_read_only_trans));
  AAttachment.Server->Delete(*AAttachment.Live);
}

void EndTransaction(isc_tr_handle* ATransaction) {
  THandles& handles = Handles();
  const TTransaction& transaction = handles.Transaction(ATransaction);
  --handles.UsableAttachment(transaction.Attachment).Active;
  handles.RemoveTransaction(ATransaction);
}

// Firebird's texts in the ANSI code page, cut to the buffer as Firebird cuts them.
ISC_LONG InterpretInto(ISC_SCHAR* ABuffer, unsigned ASize, const ISC_STATUS** AVector) {
  std::string message;
  if (ABuffer == nullptr || ASize == 0 || AVector == nullptr || !NextStatusMessage(*AVector, message))
    return 0;
  const std::string text = Recoded(message, CP_UTF8, CP_ACP);
  const std::size_t length = std::min<std::size_t>(text.size(), ASize - 1);
  std::memcpy(ABuffer, text.data(), length);
  ABuffer[length] = '\0';
  return static_cast<ISC_LONG>(length);
}

}  // namespace

}  // namespace standin

using namespace standin;

// Exported by name through fbclient.def.
extern "C" {

ISC_STATUS ISC_EXPORT isc_attach_database(ISC_STATUS* AStatus, short ALength, const ISC_SCHAR* AName,
                                          isc_db_handle* AHandle, short ABlockLength,
                                          const ISC_SCHAR* ABlock) {
  return Guarded(AStatus, [&] {
    std::lock_guard<std::recursive_mutex> lock(Handles().Mutex);
    RequireNoHandle(AHandle, isc_bad_db_handle);
    TAttachRequest request;
    bool utf8 = false;
    bool processGiven = false;
    for (const TClumplet& item : ReadDatabaseBlock(reinterpret_cast<const unsigned char*>(ABlock),
                                                   static_cast<unsigned short>(ABlockLength))) {
      if (item.Tag == isc_dpb_user_name) request.User = item.Data;
      if (item.Tag == isc_dpb_password) request.Password = item.Data;
      if (item.Tag == isc_dpb_utf8_filename) utf8 = true;
      if (item.Tag == isc_dpb_process_name) {
        request.Process = item.Data;
        processGiven = true;
      }
    }
    request.DatabaseString = AName ? StatementText(static_cast<unsigned short>(ALength), AName) : "";
    // Without the UTF-8 mark (which Firebird 2.5 knows) the texts are in the ANSI code page.
    if (!utf8) {
      for (std::string* text : {&request.User, &request.Password, &request.Process, &request.DatabaseString})
        *text = Recoded(*text, CP_ACP, CP_UTF8);
    }
    // The client library reports its own program when the caller names none.
    if (!processGiven) request.Process = ExecutablePath();

    TAttachment attachment;
    attachment.Server = std::make_shared<TServer>(LibraryFolder());
    attachment.Live = attachment.Server->Attach(request);
    *AHandle = Handles().AddAttachment(std::move(attachment));
  });
}

// Detach succeeds only without active transactions. An attachment that was deleted fails, and its
// handle is gone all the same.
ISC_STATUS ISC_EXPORT isc_detach_database(ISC_STATUS* AStatus, isc_db_handle* AHandle) {
  return Guarded(AStatus, [&] {
    THandles& handles = Handles();
    std::lock_guard<std::recursive_mutex> lock(handles.Mutex);
    TAttachment& attachment = handles.Attachment(AHandle);
    if (attachment.Live->Killed) {
      handles.RemoveAttachment(AHandle);
      Raise(TErrorVector().Gds(isc_att_shutdown));
    }
    if (attachment.Active > 0) Raise(TErrorVector().Gds(isc_open_trans).Num(attachment.Active));
    attachment.Server->Detach(*attachment.Live);
    handles.RemoveAttachment(AHandle);
  });
}

// One database only: the handle, the block's length (an int), the block.
ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS* AStatus, isc_tr_handle* AHandle, short ACount,
                                                   ...) {
  va_list arguments;
  va_start(arguments, ACount);
  isc_db_handle* database = va_arg(arguments, isc_db_handle*);
  const int length = va_arg(arguments, int);
  const auto* block = va_arg(arguments, const unsigned char*);
  va_end(arguments);
  return Guarded(AStatus, [&] {
    THandles& handles = Handles();
    std::lock_guard<std::recursive_mutex> lock(handles.Mutex);
    if (ACount != 1) RaiseUnsupported();
    RequireNoHandle(AHandle, isc_bad_trans_handle);
    handles.Attachment(database);
    TAttachment& attachment = handles.UsableAttachment(NumberOf(*database));
    *AHandle = handles.AddTransaction(TTransaction{
        NumberOf(*database), ReadOnlyTransaction(block, static_cast<unsigned>(std::max(length, 0)))});
    ++attachment.Active;
  });
}

ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* AStatus, isc_tr_handle* AHandle) {
  return Guarded(AStatus, [&] {
    std::lock_guard<std::recursive_mutex> lock(Handles().Mutex);
    EndTransaction(AHandle);
  });
}

ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS* AStatus, isc_tr_handle* AHandle) {
  return isc_commit_transaction(AStatus, AHandle);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute_immediate(ISC_STATUS* AStatus, isc_db_handle* ADatabase,
                                                 isc_tr_handle* ATransaction, unsigned short ALength,
                                                 const ISC_SCHAR* AText, unsigned short, const XSQLDA*) {
  return Guarded(AStatus, [&] {
    THandles& handles = Handles();
    std::lock_guard<std::recursive_mutex> lock(handles.Mutex);
    handles.Attachment(ADatabase);
    TAttachment& attachment = handles.UsableAttachment(NumberOf(*ADatabase));
    const TTransaction& transaction = handles.Transaction(ATransaction);
    const std::string sql = StatementText(ALength, AText);
    attachment.Server->LogStatement(*attachment.Live, sql);
    if (ReturnsRows(RecogniseStatement(sql))) RaiseUnsupported();
    ExecuteDelete(attachment, transaction);
  });
}

ISC_STATUS ISC_EXPORT isc_dsql_allocate_statement(ISC_STATUS* AStatus, isc_db_handle* ADatabase,
                                                  isc_stmt_handle* AHandle) {
  return Guarded(AStatus, [&] {
    THandles& handles = Handles();
    std::lock_guard<std::recursive_mutex> lock(handles.Mutex);
    RequireNoHandle(AHandle, isc_bad_stmt_handle);
    handles.Attachment(ADatabase);
    handles.UsableAttachment(NumberOf(*ADatabase));
    TStatement statement;
    statement.Attachment = NumberOf(*ADatabase);
    *AHandle = handles.AddStatement(std::move(statement));
  });
}

ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS* AStatus, isc_tr_handle* ATransaction,
                                       isc_stmt_handle* AHandle, unsigned short ALength,
                                       const ISC_SCHAR* AText, unsigned short, XSQLDA* AColumns) {
  return Guarded(AStatus, [&] {
    THandles& handles = Handles();
    std::lock_guard<std::recursive_mutex> lock(handles.Mutex);
    TStatement& statement = handles.Statement(AHandle);
    TAttachment& attachment = handles.UsableAttachment(statement.Attachment);
    if (ATransaction != nullptr && NumberOf(*ATransaction) != 0) handles.Transaction(ATransaction);
    const std::string sql = StatementText(ALength, AText);
    attachment.Server->LogStatement(*attachment.Live, sql);
    statement.Prepared = false;
    statement.Kind = RecogniseStatement(sql);
    statement.Prepared = true;
    if (AColumns != nullptr) DescribeColumns(StatementColumns(statement.Kind), *AColumns);
  });
}

ISC_STATUS ISC_EXPORT isc_dsql_describe(ISC_STATUS* AStatus, isc_stmt_handle* AHandle,
                                        unsigned short AVersion, XSQLDA* AColumns) {
  return Guarded(AStatus, [&] {
    THandles& handles = Handles();
    std::lock_guard<std::recursive_mutex> lock(handles.Mutex);
    const TStatement& statement = handles.Statement(AHandle);
    handles.UsableAttachment(statement.Attachment);
    if (!statement.Prepared || AColumns == nullptr || AVersion != SQLDA_VERSION1 ||
        AColumns->version != SQLDA_VERSION1)
      Raise(TErrorVector().Gds(isc_dsql_sqlda_err));
    DescribeColumns(StatementColumns(statement.Kind), *AColumns);
  });
}

// A query opens its cursor on the rows of this moment; the delete runs.
ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* AStatus, isc_tr_handle* ATransaction,
                                       isc_stmt_handle* AHandle, unsigned short, const XSQLDA*) {
  return Guarded(AStatus, [&] {
    THandles& handles = Handles();
    std::lock_guard<std::recursive_mutex> lock(handles.Mutex);
    TStatement& statement = handles.Statement(AHandle);
    TAttachment& attachment = handles.UsableAttachment(statement.Attachment);
    const TTransaction& transaction = handles.Transaction(ATransaction);
    if (!statement.Prepared) Raise(TErrorVector().Gds(isc_dsql_sqlda_err));
    if (!ReturnsRows(statement.Kind)) {
      ExecuteDelete(attachment, transaction);
      return;
    }
    if (statement.CursorOpen) Raise(TErrorVector().Gds(isc_dsql_cursor_err));
    statement.Rows = attachment.Server->Query(*attachment.Live, statement.Kind);
    statement.Next = 0;
    statement.CursorOpen = true;
  });
}

// 0 with a row, 100 at the end of the rows.
ISC_STATUS ISC_EXPORT isc_dsql_fetch(ISC_STATUS* AStatus, isc_stmt_handle* AHandle, unsigned short,
                                     const XSQLDA* AColumns) {
  return Guarded(AStatus, [&]() -> ISC_STATUS {
    THandles& handles = Handles();
    std::lock_guard<std::recursive_mutex> lock(handles.Mutex);
    TStatement& statement = handles.Statement(AHandle);
    handles.UsableAttachment(statement.Attachment);
    if (!statement.CursorOpen) Raise(TErrorVector().Gds(isc_dsql_cursor_err));
    if (statement.Next >= statement.Rows.size()) return 100;
    if (AColumns == nullptr) Raise(TErrorVector().Gds(isc_dsql_sqlda_err));
    PutRow(StatementColumns(statement.Kind), statement.Rows[statement.Next], *AColumns);
    ++statement.Next;
    return 0;
  });
}

ISC_STATUS ISC_EXPORT isc_dsql_free_statement(ISC_STATUS* AStatus, isc_stmt_handle* AHandle,
                                              unsigned short AOption) {
  return Guarded(AStatus, [&] {
    THandles& handles = Handles();
    std::lock_guard<std::recursive_mutex> lock(handles.Mutex);
    TStatement& statement = handles.Statement(AHandle);
    if (AOption == DSQL_drop) {
      handles.RemoveStatement(AHandle);
    } else if (AOption == DSQL_close) {
      if (!statement.CursorOpen) Raise(TErrorVector().Gds(isc_dsql_cursor_err));
      statement.CursorOpen = false;
    } else {
      RaiseUnsupported();
    }
  });
}

ISC_LONG ISC_EXPORT fb_interpret(ISC_SCHAR* ABuffer, unsigned int ASize, const ISC_STATUS** AVector) {
  return InterpretInto(ABuffer, ASize, AVector);
}

// Firebird's older form, without the buffer's size: it writes at most 1024 bytes.
ISC_LONG ISC_EXPORT isc_interprete(ISC_SCHAR* ABuffer, ISC_STATUS** AVector) {
  const ISC_STATUS* next = AVector ? *AVector : nullptr;
  const ISC_LONG length = InterpretInto(ABuffer, 1024, &next);
  if (AVector) *AVector = const_cast<ISC_STATUS*>(next);
  return length;
}

}  // extern "C"
