// The size check behind "backup file missing or empty", with a UTF-8 path as the engine gives it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/FileSize.h"

namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& APath) {
  const std::u8string text = APath.u8string();
  return std::string(text.begin(), text.end());
}

TEST(FileSize, FilesFoldersAndMissingPaths) {
  std::random_device random;
  const fs::path root = fs::temp_directory_path() / ("brantmoor-filesize-" + std::to_string(random()));
  fs::create_directories(root);
  const fs::path full = root / fs::path(u8"Größe äöü.fbk");
  const fs::path empty = root / fs::path(u8"leer.fbk");
  std::ofstream(full, std::ios::binary) << "12345";
  std::ofstream(empty, std::ios::binary).close();

  EXPECT_EQ(FileSizeOf(Utf8(full)), std::optional<std::uint64_t>(5));
  EXPECT_EQ(FileSizeOf(Utf8(empty)), std::optional<std::uint64_t>(0));
  EXPECT_EQ(FileSizeOf(Utf8(root / "fehlt.fbk")), std::nullopt);
  EXPECT_EQ(FileSizeOf(Utf8(root)), std::nullopt);
  fs::remove_all(root);
}

}  // namespace
