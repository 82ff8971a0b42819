#include "platform/Utf16Convert.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at APos and moves APos past it; invalid bytes give U+FFFD one byte at a time.
char32_t DecodeUtf8(std::string_view AText, std::size_t& APos) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(AText[i]); };
  const std::uint8_t lead = byte(APos);
  if (lead < 0x80) {
    ++APos;
    return lead;
  }
  int count = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    count = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    count = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    count = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    ++APos;
    return kReplacement;
  }
  for (int i = 1; i <= count; ++i) {
    if (APos + i >= AText.size() || (byte(APos + i) & 0xC0) != 0x80) {
      ++APos;
      return kReplacement;
    }
    cp = (cp << 6) | (byte(APos + i) & 0x3F);
  }
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++APos;
    return kReplacement;
  }
  APos += count + 1;
  return cp;
}

void AppendUtf8(std::string& AOut, char32_t ACp) {
  if (ACp < 0x80) {
    AOut += static_cast<char>(ACp);
  } else if (ACp < 0x800) {
    AOut += static_cast<char>(0xC0 | (ACp >> 6));
    AOut += static_cast<char>(0x80 | (ACp & 0x3F));
  } else if (ACp < 0x10000) {
    AOut += static_cast<char>(0xE0 | (ACp >> 12));
    AOut += static_cast<char>(0x80 | ((ACp >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (ACp & 0x3F));
  } else {
    AOut += static_cast<char>(0xF0 | (ACp >> 18));
    AOut += static_cast<char>(0x80 | ((ACp >> 12) & 0x3F));
    AOut += static_cast<char>(0x80 | ((ACp >> 6) & 0x3F));
    AOut += static_cast<char>(0x80 | (ACp & 0x3F));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view AText) {
  std::u16string result;
  result.reserve(AText.size());
  std::size_t pos = 0;
  while (pos < AText.size()) {
    const char32_t cp = DecodeUtf8(AText, pos);
    if (cp >= 0x10000) {
      result += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      result += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      result += static_cast<char16_t>(cp);
    }
  }
  return result;
}

std::u32string Utf8ToCodePoints(std::string_view AText) {
  std::u32string result;
  result.reserve(AText.size());
  std::size_t pos = 0;
  while (pos < AText.size()) result += DecodeUtf8(AText, pos);
  return result;
}

std::string Utf16ToUtf8(std::u16string_view AText) {
  std::string result;
  result.reserve(AText.size());
  for (std::size_t i = 0; i < AText.size(); ++i) {
    char32_t cp = AText[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < AText.size() && AText[i + 1] >= 0xDC00 &&
        AText[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (AText[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(result, cp);
  }
  return result;
}

std::string SanitizeUtf8(std::string_view AText) {
  std::string result;
  result.reserve(AText.size());
  std::size_t pos = 0;
  while (pos < AText.size()) {
    // Console output runs through here, and it is mostly ASCII: taken over in runs, 32 bytes at a time.
    const std::size_t start = pos;
    while (AText.size() - pos >= 32) {
      std::uint64_t words[4];
      std::memcpy(words, AText.data() + pos, 32);
      if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) break;
      pos += 32;
    }
    while (pos < AText.size() && static_cast<std::uint8_t>(AText[pos]) < 0x80) ++pos;
    result.append(AText, start, pos - start);
    if (pos == AText.size()) break;
    // A valid sequence is copied as it stands; an invalid byte, the only thing that is passed alone, is
    // U+FFFD.
    const std::size_t lead = pos;
    const char32_t cp = DecodeUtf8(AText, pos);
    if (pos - lead > 1)
      result.append(AText, lead, pos - lead);
    else
      AppendUtf8(result, cp);
  }
  return result;
}
