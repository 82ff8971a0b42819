#include "foundation/UVersionHelper.h"

#include <array>

#include "foundation/NumberConversion.h"

void SplitVersion(const std::string& AVersion, std::uint16_t& APart1, std::uint16_t& APart2,
                  std::uint16_t& APart3, std::uint16_t& APart4) {
  std::string rest = AVersion;
  std::array<std::uint16_t*, 3> leading{&APart1, &APart2, &APart3};
  for (std::uint16_t* part : leading) {
    const std::size_t dot = rest.find('.');
    if (dot == std::string::npos) {
      *part = 0;
      continue;
    }
    *part = static_cast<std::uint16_t>(StrToIntDef(rest.substr(0, dot), 0));
    rest.erase(0, dot + 1);
  }
  APart4 = static_cast<std::uint16_t>(StrToIntDef(rest, 0));
}

std::int32_t TVersionHelper::CompareVersionStrings(const std::string& AVersionA,
                                                   const std::string& AVersionB) {
  std::array<std::uint16_t, 4> a{}, b{};
  SplitVersion(AVersionA, a[0], a[1], a[2], a[3]);
  SplitVersion(AVersionB, b[0], b[1], b[2], b[3]);
  for (std::size_t i = 0; i < 4; ++i) {
    if (a[i] < b[i]) return -1;
    if (a[i] > b[i]) return 1;
  }
  return 0;
}

std::int64_t TVersionHelper::VersionNumberFromString(const std::string& AVersion) {
  std::uint64_t fields = 0;
  std::string rest = AVersion;
  for (int shift = 48; shift >= 0; shift -= 16) {
    const TValResult read = Val(rest);
    fields |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(read.Value)) << shift;
    if (read.Position == 0) break;
    // The character that ended the number goes with it.
    rest.erase(0, static_cast<std::size_t>(read.Position));
  }
  return static_cast<std::int64_t>(fields);
}

std::string TVersionHelper::GetMajorVersion(const std::string& AVersion) {
  std::uint16_t major = 0, minor = 0, release = 0, build = 0;
  SplitVersion(AVersion, major, minor, release, build);
  return std::to_string(major);
}
