// The alias file as a person edits it: one pair per line that is no comment, split at the first "="
// and cut at the first "#", and valid UTF-8 from a file in the ANSI code page.

#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "backup/AliasFile.h"
#include "platform/Utf16Convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  const std::string content(reinterpret_cast<const char*>(AData), ASize);
  const std::vector<TDatabase> databases = ParseAliasFile(content);

  const bool utf8 = content.rfind("\xEF\xBB\xBF", 0) == 0;
  std::size_t expected = 0;
  std::size_t start = utf8 ? 3 : 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line[0] == '[') continue;
    FUZZ_CHECK(expected < databases.size());
    const std::string& alias = databases[expected].Alias();
    const std::string& database = databases[expected].Datenbank();
    if (!utf8) {
      // The ANSI code page's text arrives as UTF-8.
      FUZZ_CHECK(SanitizeUtf8(alias) == alias);
      FUZZ_CHECK(SanitizeUtf8(database) == database);
      line = SanitizeUtf8(line);
    }
    // Nothing is trimmed: the alias is all before the first "=", the database all after it up to the
    // first "#" (none when that comes first).
    const std::size_t eq = line.find('=');
    const std::size_t from = eq == std::string::npos ? 0 : eq + 1;
    const std::size_t hash = line.find('#');
    FUZZ_CHECK(alias == (eq == std::string::npos ? std::string() : line.substr(0, eq)));
    if (hash == std::string::npos) {
      FUZZ_CHECK(database == line.substr(from));
    } else {
      FUZZ_CHECK(database == (hash > from ? line.substr(from, hash - from) : std::string()));
    }
    ++expected;
  }
  FUZZ_CHECK(expected == databases.size());
  return 0;
}
