// A write into any hive file, as the registry makes it (the key created when missing, then one text
// value set, the file written and read again): the value reads back and every other value and key
// reads as before.
//
// Input: a byte choosing the key, a byte choosing the name (with the high bit: the name follows, its
// length in the low bits), a byte with the value's length (high bit: REG_EXPAND_SZ) and the value's
// bytes; the rest is the hive file.

#include <algorithm>
#include <string>

#include "FuzzCheck.h"
#include "HiveProbes.h"

namespace {

struct TReader {
  const std::uint8_t* Data;
  std::size_t Size;
  std::size_t Pos = 0;
  bool Byte(std::uint8_t& AByte) {
    if (Pos >= Size) return false;
    AByte = Data[Pos++];
    return true;
  }
  std::string Text(std::size_t ALength) {
    const std::size_t length = std::min(ALength, Size - Pos);
    std::string text(reinterpret_cast<const char*>(Data) + Pos, length);
    Pos += length;
    return text;
  }
};

bool OnOneLine(const std::string& AText) { return AText.find_first_of("\r\n") == std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  using namespace hiveprobe;
  TReader input{AData, ASize};
  std::uint8_t keyChoice = 0, nameChoice = 0, valueLength = 0;
  if (!input.Byte(keyChoice) || !input.Byte(nameChoice)) return 0;
  const std::string literalName = (nameChoice & 0x80) ? input.Text(nameChoice & 0x7F) : std::string();
  if (!input.Byte(valueLength)) return 0;
  const std::string text = input.Text(valueLength & 0x7F);
  const std::string bytes = input.Text(ASize);

  const TProbes probes = ProbesOf(bytes);
  std::string key = "HKEY_CURRENT_USER\\Software\\Firma\\Neu";
  if (!probes.Keys.empty() && keyChoice < 0xF0) key = probes.Keys[keyChoice % probes.Keys.size()];
  std::string name = literalName;
  if (!(nameChoice & 0x80) && !probes.Names.empty()) name = probes.Names[nameChoice % probes.Names.size()];
  // The registry takes only keys with a part and names and keys that fit on one line.
  if (FoldedParts(key).empty() || !OnOneLine(key) || !OnOneLine(name)) return 0;

  THiveValue value;
  value.Name = name;
  value.Type = (valueLength & 0x80) ? 2 : 1;
  value.Data = Utf16LeOf(text);
  value.Data.insert(value.Data.end(), {0, 0});

  const THive before = THive::Parse(bytes);
  THive changed = before;
  if (!changed.KeyExists(key)) changed.AddKey(key);
  changed.SetValue(key, value);
  const THive after = THive::Parse(changed.Serialize());

  FUZZ_CHECK(after.KeyExists(key));
  FUZZ_CHECK(Read(after, key, name) ==
             std::to_string(value.Type) + ":" + std::string(value.Data.begin(), value.Data.end()));
  const std::vector<std::string> keyParts = FoldedParts(key);
  const std::string folded = FoldRegistryName(name);
  for (const std::string& other : probes.Keys) {
    // A new key brings the keys above it; no other key comes or goes.
    const std::vector<std::string> otherParts = FoldedParts(other);
    const bool above = otherParts.size() <= keyParts.size() &&
                       std::equal(otherParts.begin(), otherParts.end(), keyParts.begin());
    FUZZ_CHECK(after.KeyExists(other) == before.KeyExists(other) || (above && after.KeyExists(other)));
    const bool sameKey = otherParts == keyParts;
    for (const std::string& otherName : probes.Names) {
      if (sameKey && FoldRegistryName(otherName) == folded) continue;
      FUZZ_CHECK(Read(after, other, otherName) == Read(before, other, otherName));
    }
  }
  return 0;
}
