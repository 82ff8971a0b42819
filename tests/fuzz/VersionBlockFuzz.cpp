// Any version block: what the reader hands out lies within the block, and the file helper reads the
// version and the version date of a file that carries the block without reading past it.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "foundation/FormatSettings.h"
#include "foundation/UFileHelper.h"
#include "platform/VersionBlock.h"
#include "tests/support/ElfVersionFile.h"

namespace {

// Checks that the value lies within the block and touches every byte of it, so that the address
// sanitizer sees a read past the end. ALength counts bytes or, for a text node, units; which one the
// path reaches the harness cannot tell, so it holds the reader to the bytes, and the file helper's
// reading of the version date below to the units.
void CheckValue(const std::vector<std::uint8_t>& ABlock, const char* APath) {
  const void* value = nullptr;
  std::uint32_t length = 0;
  if (!QueryVersionBlock(ABlock.data(), ABlock.size(), APath, value, length)) return;
  FUZZ_CHECK(value != nullptr);
  if (length == 0) return;
  const auto* at = static_cast<const std::uint8_t*>(value);
  FUZZ_CHECK(at >= ABlock.data() && at + length <= ABlock.data() + ABlock.size());
  std::vector<std::uint8_t> copy(length);
  std::memcpy(copy.data(), at, length);
}

// The file the block is written into, one per process, removed when the process ends (kept in a plain
// array, which no destructor takes away before the removal runs).
const char* TemporaryFile() {
  static char path[64] = {};
  if (!path[0]) {
    std::snprintf(path, sizeof path, "/tmp/brantmoor-fuzz-version-%ld", static_cast<long>(getpid()));
    std::atexit([] { std::remove(path); });
  }
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  // The block is copied, so that a read past its end is a read past the heap block.
  const std::vector<std::uint8_t> block(AData, AData + ASize);
  for (const char* path : {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904E4\\Comments",
                           "\\StringFileInfo\\040904E4\\FileVersion", "\\StringFileInfo"})
    CheckValue(block, path);

  static const bool settings = [] {
    FormatSettings() = GermanFormatSettings();
    return true;
  }();
  (void)settings;
  const std::string path = TemporaryFile();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << versionblock::ElfWithVersionSection(block);
  }
  const std::string date = TFileHelper::GetFileLastChangeDate(path, false);
  FUZZ_CHECK(date.size() == 10 && date[2] == '.' && date[5] == '.');
  FUZZ_CHECK(!TFileHelper::GetFileVersion(path, false).empty());
  return 0;
}
