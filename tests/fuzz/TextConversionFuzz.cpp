// UTF-8 and UTF-16: valid text converts as the C library's iconv converts it and comes back unchanged;
// invalid text converts without fault into valid text, each broken byte or lone surrogate one U+FFFD.
//
// Input: the bytes as UTF-8, and the same bytes as UTF-16LE units.

#include <iconv.h>

#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "platform/Utf16Convert.h"

namespace {

// iconv's strict reading of UTF-8 into UTF-16LE; nothing when the text is no valid UTF-8.
std::optional<std::u16string> ReferenceUtf16(const std::string& AText) {
  static iconv_t converter = iconv_open("UTF-16LE", "UTF-8");
  FUZZ_CHECK(converter != reinterpret_cast<iconv_t>(-1));
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  std::string out(AText.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(AText.data());
  std::size_t inLeft = AText.size();
  char* to = out.data();
  std::size_t outLeft = out.size();
  if (iconv(converter, &in, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
  const std::size_t bytes = out.size() - outLeft;
  std::u16string units(bytes / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(static_cast<unsigned char>(out[2 * i]) |
                                     static_cast<unsigned char>(out[2 * i + 1]) << 8);
  return units;
}

bool HasLoneSurrogate(const std::u16string& AUnits) {
  for (std::size_t i = 0; i < AUnits.size(); ++i) {
    if (AUnits[i] >= 0xD800 && AUnits[i] <= 0xDBFF && i + 1 < AUnits.size() && AUnits[i + 1] >= 0xDC00 &&
        AUnits[i + 1] <= 0xDFFF) {
      ++i;
    } else if (AUnits[i] >= 0xD800 && AUnits[i] <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  const std::string text(reinterpret_cast<const char*>(AData), ASize);

  const std::u16string units = Utf8ToUtf16(text);
  const std::string sanitized = SanitizeUtf8(text);
  FUZZ_CHECK(Utf16ToUtf8(units) == sanitized);
  FUZZ_CHECK(SanitizeUtf8(sanitized) == sanitized);
  FUZZ_CHECK(Utf8ToUtf16(sanitized) == units);
  FUZZ_CHECK(Utf8ToCodePoints(text).size() == Utf8ToCodePoints(sanitized).size());
  const std::optional<std::u16string> reference = ReferenceUtf16(text);
  FUZZ_CHECK(reference.has_value() == (sanitized == text));
  if (reference) FUZZ_CHECK(*reference == units);

  std::u16string wide(ASize / 2, u'\0');
  for (std::size_t i = 0; i < wide.size(); ++i)
    wide[i] = static_cast<char16_t>(AData[2 * i] | AData[2 * i + 1] << 8);
  const std::string narrow = Utf16ToUtf8(wide);
  FUZZ_CHECK(SanitizeUtf8(narrow) == narrow);
  if (!HasLoneSurrogate(wide)) FUZZ_CHECK(Utf8ToUtf16(narrow) == wide);
  return 0;
}
