#include "foundation/NumberConversion.h"

namespace {

int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

TValResult Val(const std::string& AText) {
  const std::size_t n = AText.size();
  std::size_t i = 0;
  while (i < n && AText[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (AText[i] == '-' || AText[i] == '+')) {
    negative = AText[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < n && (AText[i] == '$' || AText[i] == 'x' || AText[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && AText[i] == '0' && (AText[i + 1] == 'x' || AText[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // Decimal numbers must fit the signed range (one more for a minus sign); hexadecimal ones take all
  // 32 bits, so $FFFFFFFF reads as -1.
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  std::uint64_t value = 0;
  bool anyDigit = false;
  while (i < n) {
    const int d = DigitValue(AText[i], hex);
    if (d < 0) break;
    const std::uint64_t next = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
    if (next > limit) break;
    value = next;
    anyDigit = true;
    ++i;
  }
  TValResult result;
  result.Value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  if (i < n || !anyDigit) {
    // Stopped early, or no digit at all: report the position of the character that did not fit.
    result.Position = static_cast<int>(i) + 1;
    return result;
  }
  if (negative) result.Value = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value));
  result.Position = 0;
  return result;
}

std::int32_t StrToIntDef(const std::string& AText, std::int32_t ADefault) {
  const TValResult r = Val(AText);
  return r.Position == 0 ? r.Value : ADefault;
}
