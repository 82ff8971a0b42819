#include "platform/CommandLineSplit.h"

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& ACommandLine) {
  std::vector<std::string> args;
  const std::size_t n = ACommandLine.size();
  std::size_t i = 0;
  if (n == 0) return args;

  std::string program;
  if (ACommandLine[0] == '"') {
    ++i;
    while (i < n && ACommandLine[i] != '"') program += ACommandLine[i++];
    if (i < n) ++i;  // the closing mark
  } else {
    while (i < n && !IsBlank(ACommandLine[i])) program += ACommandLine[i++];
  }
  args.push_back(program);

  while (true) {
    while (i < n && IsBlank(ACommandLine[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(ACommandLine[i]))) {
      const char c = ACommandLine[i];
      if (c == '\\') {
        std::size_t count = 0;
        while (i < n && ACommandLine[i] == '\\') {
          ++count;
          ++i;
        }
        if (i < n && ACommandLine[i] == '"') {
          arg.append(count / 2, '\\');
          if (count % 2 == 1) {
            arg += '"';
            ++i;
          }
          // An even count leaves the mark to the next turn, which opens or closes a quoted part.
        } else {
          arg.append(count, '\\');
        }
      } else if (c == '"') {
        ++i;
        if (!quoted) {
          quoted = true;
        } else if (i < n && ACommandLine[i] == '"') {
          arg += '"';
          ++i;
          quoted = false;
        } else {
          quoted = false;
        }
      } else {
        arg += c;
        ++i;
      }
    }
    args.push_back(arg);
  }
  return args;
}

std::string QuoteArgument(const std::string& AArgument) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : AArgument) {
    if (c == '\\') {
      ++backslashes;
    } else {
      // Backslashes before a mark are doubled and the mark gets one more; before anything else they
      // are literal.
      if (c == '"') quoted.append(backslashes + 1, '\\');
      backslashes = 0;
    }
    quoted += c;
  }
  quoted.append(backslashes, '\\');  // those before the closing mark count twice
  return quoted + "\"";
}
