// Splitting a command line into arguments by the Windows rules.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CommandLineSplit.h"

namespace {

struct TSplitCase {
  std::string Line;
  std::vector<std::string> Args;
};

TEST(CommandLineSplit, FollowsTheWindowsRules) {
  const std::vector<TSplitCase> cases = {
      {"", {}},
      {"prog", {"prog"}},
      {"prog a b", {"prog", "a", "b"}},
      {"prog  \t a\t\tb  ", {"prog", "a", "b"}},
      // The program: up to the next quotation mark, backslashes are plain; what follows the mark starts an
      // argument.
      {"\"C:\\Program Files\\Firebird\\Bin\\gfix.exe\" -v",
       {"C:\\Program Files\\Firebird\\Bin\\gfix.exe", "-v"}},
      {"\"C:\\dir\\\" x", {"C:\\dir\\", "x"}},
      {"\"a b\"c d", {"a b", "c", "d"}},
      {"C:\\dir\\x\"y z", {"C:\\dir\\x\"y", "z"}},
      {"\"unclosed program", {"unclosed program"}},
      // Quoted parts and their joins with plain text.
      {"p \"a b\" c", {"p", "a b", "c"}},
      {"p a\"b c\"d e", {"p", "ab cd", "e"}},
      {"p \"\"", {"p", ""}},
      {"p \"\" \"\"", {"p", "", ""}},
      {"p \"unclosed arg", {"p", "unclosed arg"}},
      {"p \" lead and trail \"", {"p", " lead and trail "}},
      // Backslashes: literal unless before a quotation mark.
      {"p a\\b\\\\c", {"p", "a\\b\\\\c"}},
      {"p a\\\"b", {"p", "a\"b"}},
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},
      {"p \"C:\\dir\\\\\" x", {"p", "C:\\dir\\", "x"}},
      {"p \"C:\\dir\\\" x", {"p", "C:\\dir\" x"}},
      {"p \\\\", {"p", "\\\\"}},
      // Two marks inside a quoted part: one literal mark, and the part is closed.
      {"p \"a\"\"b\"", {"p", "a\"b"}},
      {"p \"a\"\"b c\"", {"p", "a\"b", "c"}},
      {"p \"\"\"a\"\"\"", {"p", "\"a\""}},
      {"p \"\"\"\" x", {"p", "\" x"}},
      {"p a\"\"b", {"p", "ab"}},
      // A line that begins with a blank has an empty program.
      {" x", {"", "x"}},
      // The engine's own lines.
      {"\"/opt/fb/Firebird/Bin/gbak\" -B -V -IG -Garbage -limbo \"/data/a b.fdb\" \"/backup/a b.fbk\" -user "
       "SYSDBA "
       "-password plumbcart",
       {"/opt/fb/Firebird/Bin/gbak", "-B", "-V", "-IG", "-Garbage", "-limbo", "/data/a b.fdb",
        "/backup/a b.fbk", "-user", "SYSDBA", "-password", "plumbcart"}},
  };
  for (const TSplitCase& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_THAT(SplitCommandLine(c.Line), ::testing::ElementsAreArray(c.Args));
  }
}

}  // namespace
