#include "backup/AliasFile.h"

#include <utility>

#include "platform/FileSystem.h"

namespace {

// One alias-file line: the alias before the first "=", the database file after it up to the first "#".
// Nothing is trimmed.
void SplitAliasLine(const std::string& ALine, std::string& AAlias, std::string& ADatabase) {
  const std::size_t eq = ALine.find('=');
  const std::size_t hash = ALine.find('#');
  const std::size_t e = eq == std::string::npos ? 0 : eq + 1;  // 1-based, 0: none
  const std::size_t h = hash == std::string::npos ? 0 : hash + 1;
  AAlias = e > 1 ? ALine.substr(0, e - 1) : std::string();
  if (h == 0) {
    ADatabase = ALine.substr(e);
  } else {
    ADatabase = h > e + 1 ? ALine.substr(e, h - e - 1) : std::string();
  }
}

}  // namespace

std::vector<TDatabase> ParseAliasFile(std::string AContent) {
  std::vector<TDatabase> databases;
  const bool utf8 = AContent.rfind("\xEF\xBB\xBF", 0) == 0;
  if (utf8) AContent.erase(0, 3);

  std::size_t start = 0;
  while (start < AContent.size()) {
    std::size_t end = AContent.find('\n', start);
    if (end == std::string::npos) end = AContent.size();
    std::string line = AContent.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line[0] == '[') continue;
    std::string alias, database;
    SplitAliasLine(utf8 ? line : AnsiToUtf8(line), alias, database);
    databases.emplace_back(std::move(alias), std::move(database));
  }
  return databases;
}
