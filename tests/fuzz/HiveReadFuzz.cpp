// Any hive file reads without fault, and writing it out unchanged changes nothing that is read.

#include "FuzzCheck.h"
#include "HiveProbes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  using namespace hiveprobe;
  const std::string bytes(reinterpret_cast<const char*>(AData), ASize);
  const THive hive = THive::Parse(bytes);
  const std::string written = hive.Serialize();
  const THive again = THive::Parse(written);
  FUZZ_CHECK(again.Serialize() == written);
  const TProbes probes = ProbesOf(bytes);
  for (const std::string& key : probes.Keys) {
    FUZZ_CHECK(hive.KeyExists(key) == again.KeyExists(key));
    for (const std::string& name : probes.Names) FUZZ_CHECK(Read(hive, key, name) == Read(again, key, name));
  }
  return 0;
}
