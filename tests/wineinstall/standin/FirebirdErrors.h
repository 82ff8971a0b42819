#pragma once
// Firebird's status vectors as the stand-ins raise them, and their messages in Firebird's own words
// (the templates of the codes the stand-ins use; "@1".."@5" take the arguments in order).

#include <cstdint>
#include <initializer_list>
#include <list>
#include <string>
#include <vector>

#include "StandInFiles.h"

namespace standin {

// A status vector that owns its texts: Gds(isc_io_error).Str("CreateFile (open)").Str(path)...
class TErrorVector {
 public:
  TErrorVector() = default;
  TErrorVector(const TErrorVector& AOther);
  TErrorVector& operator=(const TErrorVector& AOther);
  // Moving keeps the texts where they are, so the moved vector still points at them.
  TErrorVector(TErrorVector&&) noexcept = default;
  TErrorVector& operator=(TErrorVector&&) noexcept = default;

  TErrorVector& Gds(std::intptr_t ACode);
  TErrorVector& Str(const std::string& AText);
  TErrorVector& Num(std::intptr_t ANumber);
  TErrorVector& Win32(std::intptr_t ACode);
  // Copies a vector as Firebird hands it over: texts are copied, isc_arg_cstring becomes isc_arg_string.
  static TErrorVector Copy(const std::intptr_t* AVector);

  // Terminated by isc_arg_end; valid while this object lives.
  const std::intptr_t* Data() const;

 private:
  void Append(std::initializer_list<std::intptr_t> AItems);

  std::vector<std::intptr_t> FItems{0};  // always ends with isc_arg_end (0)
  std::list<std::string> FTexts;         // the texts FItems point to
};

// The message of the vector's next entry, as fb_interpret gives it, and AVector moved past the entry;
// false at the end of the vector.
bool NextStatusMessage(const std::intptr_t*& AVector, std::string& AMessage);
// The messages of a status vector, one per entry.
std::vector<std::string> StatusMessages(const std::intptr_t* AVector);
// The messages joined as IUtil::formatStatus joins them: a line feed and "-" between two.
std::string FormatStatus(const std::intptr_t* AVector);

// What the stand-ins throw inside themselves; the interface methods turn it into their status.
struct TFirebirdError {
  TErrorVector Errors;
};

// The database an alias or path names, opened as the server and the tools open it: a missing file, or one
// that is no database, raises Firebird's error.
struct TOpenedDatabase {
  std::string File;
  TDatabaseFile Content;
};
TOpenedDatabase OpenDatabase(const std::string& AFirebirdFolder, const std::string& ANameOrPath);

}  // namespace standin
