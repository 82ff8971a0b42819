// Splitting a command line into arguments by the Windows rules, and quoting one argument so that it
// comes back unchanged.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/CommandLineSplit.h"
#include "platform/ProcessFacade.h"
#include "tests/backup/toolrunner/RunnerTestSupport.h"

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

struct TQuoteCase {
  const char* Name;
  std::string Argument;
  std::string Quoted;  // as the memo shows it
};

const std::vector<TQuoteCase>& QuoteCases() {
  static const std::vector<TQuoteCase> cases = {
      {"plain path", "C:\\Daten\\kunde.fdb", "\"C:\\Daten\\kunde.fdb\""},
      {"one trailing backslash", "C:\\Daten\\", "\"C:\\Daten\\\\\""},
      {"two trailing backslashes", "C:\\Daten\\\\", "\"C:\\Daten\\\\\\\\\""},
      {"a backslash alone", "\\", "\"\\\\\""},
      {"blanks before and after", "  C:\\Daten\\kunde.fdb ", "\"  C:\\Daten\\kunde.fdb \""},
      {"blank before a trailing backslash", "C:\\Mein Ordner \\", "\"C:\\Mein Ordner \\\\\""},
      {"tab inside", "C:\\a\tb.fdb", "\"C:\\a\tb.fdb\""},
      {"umlauts", "C:\\Daten\\Müller Straße\\Ärger.fdb", "\"C:\\Daten\\Müller Straße\\Ärger.fdb\""},
      {"UNC path", "\\\\server\\share\\x.fdb", "\"\\\\server\\share\\x.fdb\""},
      {"UNC share with a trailing backslash", "\\\\server\\share\\", "\"\\\\server\\share\\\\\""},
      {"host and drive", "host:C:\\x.fdb", "\"host:C:\\x.fdb\""},
      {"host and port, forward slashes", "host/3050:/data/x.fdb", "\"host/3050:/data/x.fdb\""},
      {"empty", "", "\"\""},
      // Quotation marks are refused before quoting; should one get here, it comes back as it was.
      {"quotation mark", "a\"b", "\"a\\\"b\""},
      {"backslash before a quotation mark", "C:\\x\\\"y", "\"C:\\x\\\\\\\"y\""},
      {"quotation marks at both ends", "\"x\"", "\"\\\"x\\\"\""},
  };
  return cases;
}

// The argument comes back alone, and the switches after it stay switches of their own.
TEST(QuoteArgument, SplitGivesTheArgumentBack) {
  const std::string tool = "\"C:\\Program Files\\Firebird\\Bin\\gfix.exe\"";
  for (const TQuoteCase& c : QuoteCases()) {
    SCOPED_TRACE(c.Name);
    const std::string quoted = QuoteArgument(c.Argument);
    EXPECT_EQ(quoted, c.Quoted);
    EXPECT_THAT(SplitCommandLine(tool + " " + quoted),
                ::testing::ElementsAre("C:\\Program Files\\Firebird\\Bin\\gfix.exe", c.Argument));
    EXPECT_THAT(SplitCommandLine(tool + " -online " + quoted + " -user SYSDBA"),
                ::testing::ElementsAre("C:\\Program Files\\Firebird\\Bin\\gfix.exe", "-online", c.Argument,
                                       "-user", "SYSDBA"));
  }
}

// A real child program reads its arguments with its own C runtime (on Windows not through our splitter).
// Its output goes through the console code page, so the cases keep to ASCII.
TEST(QuoteArgument, ChildReceivesTheArgumentExactly) {
  const std::shared_ptr<IProcessFacade> processes = CreatePlatformProcessFacade();
  for (const TQuoteCase& c : QuoteCases()) {
    const bool ascii = std::all_of(c.Argument.begin(), c.Argument.end(),
                                   [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    if (!ascii) continue;
    SCOPED_TRACE(c.Name);
    TMemo memo;
    const TToolRunResult result = RunBounded(*processes, &memo, {}, QuotedChildPath(),
                                             "args " + QuoteArgument(c.Argument) + " -user SYSDBA");
    ASSERT_TRUE(result.Started);
    EXPECT_EQ(result.ExitCode, 0u);
    std::string printed;
    for (std::size_t i = 2; i < memo.Lines.size(); ++i) printed += memo.Lines[i];
    EXPECT_EQ(printed, "[" + c.Argument + "]\n[-user]\n[SYSDBA]\n");
  }
}

}  // namespace
