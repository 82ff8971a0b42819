// File names compared as Windows compares them, on both targets: the numbering of backup files in one run
// rests on it. Where Unicode's own upper-case rules and Windows' table part (a letter whose upper-case
// form does not lead back to it, a letter beyond the basic plane), Windows' table holds; no locale's own
// rules.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FileNameCompare.h"

namespace {

TEST(SameFileName, FoldsWhatWindowsFoldsAndNothingElse) {
  struct TCase {
    std::string First, Second;
    bool Same;
  };
  const std::vector<TCase> cases = {
      {"kunde.fbk", "KUNDE.FBK", true},
      {"Müller.fbk", "MÜLLER.fbk", true},
      {"äöü", "ÄÖÜ", true},
      {"é", "É", true},
      {"Straße", "STRAßE", true},
      {"Straße", "STRASSE", false},
      {"αρχείο", "ΑΡΧΕΊΟ", true},
      {"данные", "ДАННЫЕ", true},
      {"ёлка", "ЁЛКА", true},
      {"i", "İ", false},  // no Turkish rule
      {"Müller", "Muller", false},
      {"kunde", "kunde ", false},
      {"", "", true},
      {"a", "b", false},
      {"ǎ.fbk", "Ǎ.FBK", true},        // Latin Extended-B
      {"ѣ", "Ѣ", true},                // historic Cyrillic
      {"ｗｅｒｔ", "ＷＥＲＴ", true},  // full-width Latin
      {"ı", "I", false},               // dotless i
      {"ς", "σ", false},               // final sigma
      {"µ", "μ", false},               // micro sign, Greek mu
      {"ǅ", "Ǆ", false},               // title-case digraph
      {"ǅ", "ǆ", false},
      {"𐐨", "𐐀", false},         // beyond the basic plane
      {"a\xFF", "A\xFE", true},  // invalid bytes are U+FFFD, as Windows stores them
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.First + " / " + c.Second);
    EXPECT_EQ(SameFileName(c.First, c.Second), c.Same);
    EXPECT_EQ(SameFileName(c.Second, c.First), c.Same);
  }
}

}  // namespace
