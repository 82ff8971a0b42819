// The version blocks of the Linux build against the resources windres compiles from the same
// descriptions: the same bytes, so the two targets cannot disagree.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace {

std::uint32_t Dword(const std::string& ABytes, std::size_t AOffset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(ABytes[AOffset + i]);
  return value;
}

std::uint16_t Word(const std::string& ABytes, std::size_t AOffset) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(ABytes[AOffset]) |
                                    (static_cast<unsigned char>(ABytes[AOffset + 1]) << 8));
}

// The data of the first RT_VERSION resource in a .res file: entries of DataSize, HeaderSize, type, name,
// ..., each header and data padded to 32 bits.
std::optional<std::string> VersionResource(const std::string& ARes) {
  constexpr std::uint16_t kRtVersion = 16;
  for (std::size_t pos = 0; pos + 8 <= ARes.size();) {
    const std::uint32_t dataSize = Dword(ARes, pos);
    const std::uint32_t headerSize = Dword(ARes, pos + 4);
    if (headerSize < 8 || pos + headerSize + dataSize > ARes.size()) return std::nullopt;
    if (Word(ARes, pos + 8) == 0xFFFF && Word(ARes, pos + 10) == kRtVersion)
      return ARes.substr(pos + headerSize, dataSize);
    pos += headerSize + dataSize;
    pos = (pos + 3) & ~std::size_t{3};
  }
  return std::nullopt;
}

TEST(VersionBlockAgainstWindres, SameBytesForEveryDescription) {
  std::ifstream list(BRANTMOOR_WINDRES_PAIRS);
  ASSERT_TRUE(list) << BRANTMOOR_WINDRES_PAIRS;
  std::string bin;
  std::string res;
  int compared = 0;
  while (std::getline(list, bin) && std::getline(list, res)) {
    SCOPED_TRACE(bin);
    const std::string block = ReadBytes(bin);
    const std::optional<std::string> resource = VersionResource(ReadBytes(res));
    ASSERT_TRUE(resource.has_value()) << res;
    EXPECT_EQ(block.size(), resource->size());
    EXPECT_TRUE(block == *resource);
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
