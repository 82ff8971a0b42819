#include "platform/FileSize.h"

#include <filesystem>
#include <system_error>

std::optional<std::uint64_t> FileSizeOf(const std::string& APath) {
  const std::filesystem::path path(std::u8string(APath.begin(), APath.end()));
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return static_cast<std::uint64_t>(size);
}
