#include "backup/ValidationReport.h"

#include <regex>

namespace {

// Under "Summary of validation errors" gfix prints one line for each kind of finding it counted, such
// as "\tNumber of data page errors\t: 1" (Firebird 2.1 to 3); the warnings' lines end in "warnings".
bool CountsErrors(const std::string& ALine) {
  static const std::regex counted("Number of [^:]* errors[ \t]*:[ \t]*0*[1-9]");
  if (std::regex_search(ALine, counted)) return true;
  // Without its message file gfix prints each message's number instead: facility 3, the errors' lines
  // 55 to 61 and (Firebird 3) 122.
  static const std::regex unformatted("can't format message 3:(5[5-9]|6[01]|122) ");
  return std::regex_search(ALine, unformatted);
}

// A line longer than this is no line of gfix's: only its end is kept, where a count may still start.
constexpr std::size_t kLongestLine = 4096;
constexpr std::size_t kKeptOfALongLine = 512;

}  // namespace

void TValidationReport::Add(const std::string& AText) {
  std::size_t start = 0;
  for (std::size_t end = AText.find('\n'); end != std::string::npos; end = AText.find('\n', start)) {
    FPending.append(AText, start, end - start);
    TakeLine(FPending);
    FPending.clear();
    start = end + 1;
  }
  FPending.append(AText, start, std::string::npos);
  if (FPending.size() > kLongestLine) FPending.erase(0, FPending.size() - kKeptOfALongLine);
}

bool TValidationReport::ReportsErrors() const { return FErrors || CountsErrors(FPending); }

void TValidationReport::TakeLine(const std::string& ALine) {
  if (!FErrors) FErrors = CountsErrors(ALine);
}
