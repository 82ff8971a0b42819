#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "foundation/NumberConversion.h"
#include "foundation/UVersionHelper.h"

namespace {

using Parts = std::array<std::uint16_t, 4>;

Parts Split(const std::string& text) {
  Parts p{};
  SplitVersion(text, p[0], p[1], p[2], p[3]);
  return p;
}

std::int64_t Fields(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
  return static_cast<std::int64_t>((std::uint64_t{a} << 48) | (std::uint64_t{b} << 32) |
                                   (std::uint64_t{c} << 16) | std::uint64_t{d});
}

struct VersionCase {
  const char* text;
  Parts split;
  std::int64_t number;
  const char* major;
};

const VersionCase kCases[] = {
    {"5.0.6.8", {5, 0, 6, 8}, Fields(5, 0, 6, 8), "5"},
    {"12.0.0.1", {12, 0, 0, 1}, Fields(12, 0, 0, 1), "12"},
    {"5", {0, 0, 0, 5}, Fields(5, 0, 0, 0), "0"},
    {"5.1", {5, 0, 0, 1}, Fields(5, 1, 0, 0), "5"},
    {"5.1.2", {5, 1, 0, 2}, Fields(5, 1, 2, 0), "5"},
    {"", {0, 0, 0, 0}, 0, "0"},
    {"abc.1.2.3", {0, 1, 2, 3}, 0, "0"},  // each letter is a field of 0, so 1.2.3 is never reached
    {"70000.1.2.3", {4464, 1, 2, 3}, Fields(4464, 1, 2, 3), "4464"},
    {"1.2.3.4.5", {1, 2, 3, 0}, Fields(1, 2, 3, 4), "1"},
    {"1..3", {1, 0, 0, 3}, Fields(1, 0, 3, 0), "1"},
    {"5a.6", {0, 0, 0, 6}, Fields(5, 0, 6, 0), "0"},
    {".5.6.7", {0, 5, 6, 7}, Fields(0, 5, 6, 7), "0"},
    {"5.", {5, 0, 0, 0}, Fields(5, 0, 0, 0), "5"},
    {"-1.0.0.0", {65535, 0, 0, 0}, Fields(1, 0, 0, 0), "65535"},  // the leading reading stops at the dot: no sign
    {"65536.0.0.0", {0, 0, 0, 0}, 0, "0"},
    {" 7.8.9.10", {7, 8, 9, 10}, Fields(7, 8, 9, 10), "7"},
    {"$10.0.0.1", {16, 0, 0, 1}, Fields(16, 0, 0, 1), "16"},
};

TEST(VersionHelper, SplitNumberAndMajorFollowTheirOwnReadings) {
  for (const VersionCase& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Split(c.text), c.split);
    EXPECT_EQ(TVersionHelper::VersionNumberFromString(c.text), c.number);
    EXPECT_EQ(TVersionHelper::GetMajorVersion(c.text), c.major);
  }
}

TEST(VersionHelper, NumberIsSignedWhenTheFirstPartHasItsTopBitSet) {
  EXPECT_LT(TVersionHelper::VersionNumberFromString("40000.0.0.0"), 0);
  EXPECT_EQ(TVersionHelper::VersionNumberFromString("5.0.6.8"),
            5 * (std::int64_t{1} << 48) + 6 * (std::int64_t{1} << 16) + 8);
}

TEST(VersionHelper, CompareUsesTheFourNumbers) {
  struct {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"5.0.6.8", "5.0.6.9", -1}, {"5.0.6.9", "5.0.6.8", 1},  {"5.0.6.8", "5.0.6.8", 0},
      {"5.0.10.0", "5.0.9.0", 1}, {"5.1", "5.0.0.1", 0},      {"5", "0.0.0.5", 0},
      {"-1.0.0.0", "65535.0.0.0", 0}, {"4.9.9.9", "5.0.0.0", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(TVersionHelper::CompareVersionStrings(c.a, c.b), c.expected);
  }
}

TEST(NumberConversion, WholeTextAndLeadingNumberReadings) {
  struct {
    const char* text;
    std::int32_t wholeOrDefault;
    std::int32_t valValue;
    int valPosition;
  } cases[] = {
      {"", -7, 0, 1},
      {"42", 42, 42, 0},
      {"  42", 42, 42, 0},
      {"42 ", -7, 42, 3},
      {"4a", -7, 4, 2},
      {"-12", -12, -12, 0},
      {"-1a", -7, 1, 3},  // the minus sign is not applied when the reading stops early
      {"+5", 5, 5, 0},
      {"$1F", 31, 31, 0},
      {"0x1f", 31, 31, 0},
      {"X10", 16, 16, 0},
      {"$FFFFFFFF", -1, -1, 0},
      {"2147483647", 2147483647, 2147483647, 0},
      {"2147483648", -7, 214748364, 10},
      {"-2147483648", INT32_MIN, INT32_MIN, 0},
      {"abc", -7, 0, 1},
      {"1.2", -7, 1, 2},
      {"   ", -7, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "'");
    EXPECT_EQ(StrToIntDef(c.text, -7), c.wholeOrDefault);
    const TValResult r = Val(c.text);
    EXPECT_EQ(r.Value, c.valValue);
    EXPECT_EQ(r.Position, c.valPosition);
  }
}

}  // namespace
