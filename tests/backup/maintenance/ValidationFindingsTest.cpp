// What the validation step makes of gfix's findings: gfix -v -full counts them in its output and ends
// with 0 all the same. The tools answer from a script: a real gfix cannot be made to print a given text
// in given blocks, nor each Firebird version's wording on one machine.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MaintenanceRun.h"
#include "ScriptedTools.h"
#include "tests/support/Memo.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string Entry = "C:\\Daten\\zeit.fdb";
const std::string Found = "Validierung meldet Fehler für Datenbank: " + Entry;

// What Firebird 3's gfix prints for one damaged data page.
const std::string DataPageError = "Summary of validation errors\n\tNumber of data page errors\t: 1\n";

class ValidationFindings : public ::testing::Test {
 protected:
  ValidationFindings() {
    FTools->ExitCode = [this](const std::vector<std::string>& AArgs) -> std::optional<std::uint32_t> {
      FSwitches.push_back(AArgs.at(1));
      return 0;
    };
  }

  // The validate-and-mend step over one database whose validation prints AValidation and whose mend
  // prints AMend; gives the error list.
  std::vector<std::string> Step(const std::string& AValidation, const std::string& AMend = "") {
    FTools->Output = [&](const std::vector<std::string>& AArgs) {
      return AArgs.at(1) == "-v" ? AValidation : AMend;
    };
    FSwitches.clear();
    FMemo.Lines.clear();
    const std::vector<TDatabase> databases = Databases({Entry});
    TMaintenanceRun run(FMemo, "Firebird/", "", databases, FTools);
    run.Steps().ValidateAndMendDatabase(databases.front());
    return run.Errors();
  }

  // The output entries of the validation as the memo shows them.
  std::string ValidationInMemo() const {
    std::string text;
    // Heading, command line, empty entry, the output, then the mend's command line and empty entry.
    for (std::size_t i = 3; i + 2 < FMemo.Lines.size(); ++i) text += FMemo.Lines[i];
    return text;
  }

  std::shared_ptr<TScriptedTools> FTools = std::make_shared<TScriptedTools>();
  TMemo FMemo;
  std::vector<std::string> FSwitches;  // the first switch of each tool run, in order
};

TEST_F(ValidationFindings, ErrorsCountedByGfixAreReportedAndTheMendStillRuns) {
  struct TCase {
    const char* Name;
    std::string Output;
    bool Reported;
  };
  const std::vector<TCase> cases = {
      {"nothing found", "", false},
      {"Firebird 3, one damaged data page", DataPageError, true},
      {"Firebird 2.x, record errors",
       "Summary of validation errors\n\n\tNumber of record level errors\t: 117\n\tNumber of data page "
       "errors\t: 3\n",
       true},
      {"Windows line ends", "Summary of validation errors\r\n\tNumber of index page errors\t: 2\r\n", true},
      {"Firebird 3, inventory page errors",
       "Summary of validation errors\n\tNumber of inventory page errors\t: 1\n", true},
      {"a count without a line end at the end",
       "Summary of validation errors\n\tNumber of Blob page errors\t: 4", true},
      {"ten errors", "Summary of validation errors\n\tNumber of pointer page errors\t: 10\n", true},
      // Firebird 3 counts warnings too, under the same heading; an orphan page left by a mend is one.
      {"warnings only", "Summary of validation errors\n\tNumber of database page warnings\t: 1\n", false},
      {"errors and warnings",
       "Summary of validation errors\n\tNumber of record level warnings\t: 2\n\tNumber of transaction page "
       "errors\t: 1\n",
       true},
      // gfix without its message file names each message by facility and number.
      {"no message file, data page errors",
       "can't format message 3:24 -- message file C:\\Programme\\Firebird\\firebird.msg not found\n"
       "can't format message 3:57 -- message file C:\\Programme\\Firebird\\firebird.msg not found\n",
       true},
      {"no message file, Firebird 3 inventory page errors",
       "can't format message 3:24 -- message file /opt/fb/firebird.msg not found\n"
       "can't format message 3:122 -- message file /opt/fb/firebird.msg not found\n",
       true},
      {"no message file, warnings only",
       "can't format message 3:24 -- message file /opt/fb/firebird.msg not found\n"
       "can't format message 3:125 -- message file /opt/fb/firebird.msg not found\n",
       false},
      {"another tool's message 57", "can't format message 12:57 -- message text not found\n", false},
      {"a failed attach", "I/O error during \"open\" operation for file \"C:\\Daten\\zeit.fdb\"\n", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<std::string> errors = Step(c.Output);
    if (c.Reported) {
      EXPECT_THAT(errors, ElementsAre(Found));
    } else {
      EXPECT_THAT(errors, IsEmpty());
    }
    EXPECT_THAT(FSwitches, ElementsAre("-v", "-mend"));
    EXPECT_EQ(ValidationInMemo(), c.Output);
  }
}

// The runner hands the output on in blocks of 2400 bytes: a count cut in two at any place is still read.
TEST_F(ValidationFindings, CountCutByTheEndOfABlock) {
  const std::string counted = "Summary of validation errors\n\tNumber of record level errors\t: 12\n";
  for (std::size_t cut = 1; cut < counted.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::string before = std::string(ToolOutputBlockSize - cut - 1, '.') + "\n";
    EXPECT_THAT(Step(before + counted), ElementsAre(Found));
    ASSERT_EQ(FMemo.Lines.size(), 7u);  // two entries of output
    EXPECT_EQ(FMemo.Lines[3], before + counted.substr(0, cut));
  }
}

// The mend repeats the validation's summary: it says nothing new, and the validation said nothing.
TEST_F(ValidationFindings, OnlyTheValidationsOutputCounts) {
  EXPECT_THAT(Step("", DataPageError), IsEmpty());
  EXPECT_THAT(Step(DataPageError, DataPageError), ElementsAre(Found));
}

}  // namespace
