// File names compared as Windows compares them: the numbering of backup files in one run rests on it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/FileNameCompare.h"

namespace {

// The comparison behind the numbering: simple upper-case forms of the whole Unicode range, no locale's
// own rules.
TEST(SameFileName, ComparesAsWindowsFileNames) {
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
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.First + " / " + c.Second);
    EXPECT_EQ(SameFileName(c.First, c.Second), c.Same);
    EXPECT_EQ(SameFileName(c.Second, c.First), c.Same);
  }
}

}  // namespace
