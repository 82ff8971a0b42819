#pragma once
// Dotted version texts of four numbers, as file versions are written (5.0.6.8).

#include <cstdint>
#include <string>

// Splits a version text into four 16-bit parts; a text with fewer than three dots puts its last
// piece into the fourth part.
void SplitVersion(const std::string& AVersion, std::uint16_t& APart1, std::uint16_t& APart2,
                  std::uint16_t& APart3, std::uint16_t& APart4);

class TVersionHelper {
 public:
  TVersionHelper() = delete;
  // -1 when AVersionA is lower, 1 when higher, 0 when both give the same four parts.
  static std::int32_t CompareVersionStrings(const std::string& AVersionA, const std::string& AVersionB);
  // The four parts as 16-bit fields of one 64-bit number, read from the left.
  static std::int64_t VersionNumberFromString(const std::string& AVersion);
  // The first part as decimal text.
  static std::string GetMajorVersion(const std::string& AVersion);
};
