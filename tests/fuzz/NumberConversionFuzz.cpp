// StrToIntDef and Val, as the port is read from the registry, against the rules written out once more:
// leading blanks, then a sign, then a decimal number or a hexadecimal one after "$", "x" or "0x" (either
// case), and nothing else; a decimal number within the 32-bit signed range, a hexadecimal one within 32
// bits (taken as their pattern); the sign applied to the 32-bit value. Any other text gives the default.
//
// Input: the registry value's text.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "foundation/NumberConversion.h"

namespace {

std::optional<std::int32_t> ByTheRules(std::string_view AText) {
  while (!AText.empty() && AText.front() == ' ') AText.remove_prefix(1);
  bool negative = false;
  if (!AText.empty() && (AText.front() == '+' || AText.front() == '-')) {
    negative = AText.front() == '-';
    AText.remove_prefix(1);
  }
  int base = 10;
  for (std::string_view prefix : {"$", "x", "X", "0x", "0X"}) {
    if (AText.substr(0, prefix.size()) == prefix && AText.size() > prefix.size()) {
      base = 16;
      AText.remove_prefix(prefix.size());
      break;
    }
  }
  if (AText.empty()) return std::nullopt;
  for (char c : AText) {
    const bool digit =
        (c >= '0' && c <= '9') || (base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    if (!digit) return std::nullopt;
  }
  // Leading zeros take no room; from_chars reports a number beyond 64 bits as out of range.
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(AText.data(), AText.data() + AText.size(), value, base);
  if (error != std::errc() || end != AText.data() + AText.size()) return std::nullopt;
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
  if (value > limit) return std::nullopt;
  const std::uint32_t pattern = static_cast<std::uint32_t>(value);
  return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  const std::string text(reinterpret_cast<const char*>(AData), ASize);
  const std::optional<std::int32_t> expected = ByTheRules(text);

  for (const std::int32_t fallback : {3051, -1}) {
    const std::int32_t port = StrToIntDef(text, fallback);
    FUZZ_CHECK(port == (expected ? *expected : fallback));
  }
  const TValResult val = Val(text);
  FUZZ_CHECK((val.Position == 0) == expected.has_value());
  if (expected) FUZZ_CHECK(val.Value == *expected);
  if (!expected) FUZZ_CHECK(val.Position >= 1 && static_cast<std::size_t>(val.Position) <= text.size() + 1);
  return 0;
}
