#pragma once
// Size of a file, or nothing when there is no regular file at the path.

#include <cstdint>
#include <optional>
#include <string>

// APath is UTF-8; a relative path is taken against the current folder.
std::optional<std::uint64_t> FileSizeOf(const std::string& APath);
