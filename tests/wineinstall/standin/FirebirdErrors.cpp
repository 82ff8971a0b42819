#include "FirebirdErrors.h"

#include <ibase.h>  // with iberror.h

#include <map>

#include "StandInFiles.h"

namespace standin {

namespace {

// Firebird's message templates of the codes the stand-ins raise.
const std::map<std::intptr_t, std::string>& Templates() {
  static const std::map<std::intptr_t, std::string> templates = {
      {isc_arith_except, "arithmetic exception, numeric overflow, or string truncation"},
      {isc_bad_db_format, "file @1 is not a valid database"},
      {isc_bad_dpb_form, "unrecognized database parameter block"},
      {isc_bad_trans_handle, "invalid transaction handle (expecting explicit transaction start)"},
      {isc_convert_error, "conversion error from string \"@1\""},
      {isc_io_error, "I/O error during \"@1\" operation for file \"@2\""},
      {isc_open_trans, "cannot disconnect database with open transactions (@1 active)"},
      {isc_read_only_trans, "attempted update during read-only transaction"},
      {isc_wish_list, "feature is not supported"},
      {isc_random, "@1"},
      {isc_sqlerr, "SQL error code = @1"},
      {isc_obj_in_use, "object @1 is in use"},
      {isc_login,
       "Your user name and password are not defined. Ask your database administrator to set up a Firebird "
       "login."},
      {isc_bad_stmt_handle, "invalid statement handle"},
      {isc_bad_db_handle, "invalid database handle (no active connection)"},
      {isc_dsql_sqlda_err, "SQLDA missing or incorrect version, or incorrect number/type of variables"},
      {isc_dsql_sqlda_value_err, "Incorrect values within SQLDA structure"},
      {isc_dsql_cursor_err, "Invalid cursor reference"},
      {isc_lock_timeout, "lock time-out on wait transaction"},
      {isc_shutdown, "database @1 shutdown"},
      {isc_shutfail, "database shutdown unsuccessful"},
      {isc_dsql_error, "Dynamic SQL Error"},
      {isc_dsql_token_unk_err, "Token unknown - line @1, column @2"},
      {isc_net_lookup_err, "Failed to locate host machine."},
      {isc_host_unknown, "The specified name was not found in the hosts file or Domain Name Services."},
      {isc_network_error, "Unable to complete network request to host \"@1\"."},
      {isc_net_connect_err, "Failed to establish a connection."},
      {isc_io_create_err, "Error while trying to create file"},
      {isc_io_write_err, "Error while trying to write to file"},
      {isc_io_open_err, "Error while trying to open file"},
      {isc_bad_shutdown_mode, "Target shutdown mode is invalid for database \"@1\""},
      {isc_command_end_err2, "Unexpected end of command - line @1, column @2"},
      {isc_att_shutdown, "connection shutdown"},
      {isc_string_truncation, "string right truncation"},
      {isc_trunc_limits, "expected length @1, actual @2"},
      {isc_invalid_index_val, "Invalid index @1 in function @2"},
      {isc_gfix_invalid_sw, "invalid switch @1"},
  };
  return templates;
}

bool IsArgument(std::intptr_t AKind) {
  return AKind == isc_arg_string || AKind == isc_arg_number || AKind == isc_arg_cstring;
}

std::string Interpret(std::intptr_t ACode, const std::vector<std::string>& AArguments) {
  const auto found = Templates().find(ACode);
  if (found == Templates().end()) return "unknown ISC error " + std::to_string(ACode);
  std::string text;
  const std::string& pattern = found->second;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '@' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '5') {
      const std::size_t argument = static_cast<std::size_t>(pattern[i + 1] - '1');
      text += argument < AArguments.size() ? AArguments[argument] : std::string();
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

}  // namespace

TErrorVector::TErrorVector(const TErrorVector& AOther) : TErrorVector(Copy(AOther.Data())) {}

TErrorVector& TErrorVector::operator=(const TErrorVector& AOther) {
  if (this != &AOther) *this = Copy(AOther.Data());
  return *this;
}

void TErrorVector::Append(std::initializer_list<std::intptr_t> AItems) {
  FItems.insert(FItems.end() - 1, AItems);
}

TErrorVector& TErrorVector::Gds(std::intptr_t ACode) {
  Append({isc_arg_gds, ACode});
  return *this;
}

TErrorVector& TErrorVector::Str(const std::string& AText) {
  FTexts.push_back(AText);
  Append({isc_arg_string, reinterpret_cast<std::intptr_t>(FTexts.back().c_str())});
  return *this;
}

TErrorVector& TErrorVector::Num(std::intptr_t ANumber) {
  Append({isc_arg_number, ANumber});
  return *this;
}

TErrorVector& TErrorVector::Win32(std::intptr_t ACode) {
  Append({isc_arg_win32, ACode});
  return *this;
}

TErrorVector TErrorVector::Copy(const std::intptr_t* AVector) {
  TErrorVector copy;
  for (const std::intptr_t* v = AVector; v && *v != isc_arg_end;) {
    const std::intptr_t kind = v[0];
    if (kind == isc_arg_cstring) {
      copy.Str(std::string(reinterpret_cast<const char*>(v[2]), static_cast<std::size_t>(v[1])));
      v += 3;
    } else if (kind == isc_arg_string || kind == isc_arg_interpreted || kind == isc_arg_sql_state) {
      copy.FTexts.emplace_back(reinterpret_cast<const char*>(v[1]));
      copy.Append({kind, reinterpret_cast<std::intptr_t>(copy.FTexts.back().c_str())});
      v += 2;
    } else {
      copy.Append({kind, v[1]});
      v += 2;
    }
  }
  return copy;
}

const std::intptr_t* TErrorVector::Data() const { return FItems.data(); }

bool NextStatusMessage(const std::intptr_t*& AVector, std::string& AMessage) {
  const std::intptr_t*& v = AVector;
  while (v && *v != isc_arg_end) {
    const std::intptr_t kind = v[0];
    if (kind == isc_arg_gds) {
      const std::intptr_t code = v[1];
      v += 2;
      if (code == 0) continue;
      std::vector<std::string> arguments;
      while (*v != isc_arg_end && IsArgument(*v)) {
        if (*v == isc_arg_number) {
          arguments.push_back(std::to_string(v[1]));
          v += 2;
        } else if (*v == isc_arg_cstring) {
          arguments.emplace_back(reinterpret_cast<const char*>(v[2]), static_cast<std::size_t>(v[1]));
          v += 3;
        } else {
          arguments.emplace_back(reinterpret_cast<const char*>(v[1]));
          v += 2;
        }
      }
      AMessage = Interpret(code, arguments);
      return true;
    }
    if (kind == isc_arg_interpreted) {
      AMessage = reinterpret_cast<const char*>(v[1]);
      v += 2;
      return true;
    }
    if (kind == isc_arg_win32) {
      AMessage = SystemMessage(static_cast<DWORD>(v[1]));
      v += 2;
      return true;
    }
    v += kind == isc_arg_cstring ? 3 : 2;  // SQLSTATE, warnings marks: no message of their own
  }
  return false;
}

std::vector<std::string> StatusMessages(const std::intptr_t* AVector) {
  std::vector<std::string> messages;
  std::string message;
  while (NextStatusMessage(AVector, message)) messages.push_back(message);
  return messages;
}

TOpenedDatabase OpenDatabase(const std::string& AFirebirdFolder, const std::string& ANameOrPath) {
  TOpenedDatabase database{ResolveDatabase(AFirebirdFolder, ANameOrPath), {}};
  DWORD error = 0;
  switch (ReadDatabaseFile(database.File, database.Content, &error)) {
    case TDatabaseState::Missing:
      throw TFirebirdError{TErrorVector()
                               .Gds(isc_io_error)
                               .Str("CreateFile (open)")
                               .Str(database.File)
                               .Gds(isc_io_open_err)
                               .Win32(static_cast<std::intptr_t>(error))};
    case TDatabaseState::NotADatabase:
      throw TFirebirdError{TErrorVector().Gds(isc_bad_db_format).Str(database.File)};
    case TDatabaseState::Ok:
      break;
  }
  return database;
}

std::string FormatStatus(const std::intptr_t* AVector) {
  std::string text;
  for (const std::string& message : StatusMessages(AVector)) {
    if (!text.empty()) text += "\n-";
    text += message;
  }
  return text;
}

}  // namespace standin
