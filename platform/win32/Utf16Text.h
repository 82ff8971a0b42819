#pragma once
// UTF-8 texts of the program as the wide strings of the W functions, and back.

#include <string>

#include "platform/Utf16Convert.h"

inline std::wstring WideFromUtf8(const std::string& AText) {
  const std::u16string text = Utf8ToUtf16(AText);
  return std::wstring(text.begin(), text.end());
}

inline std::string Utf8FromWide(const wchar_t* AText, std::size_t ALength) {
  return Utf16ToUtf8(std::u16string(AText, AText + ALength));
}

inline std::string Utf8FromWide(const std::wstring& AText) {
  return Utf8FromWide(AText.data(), AText.size());
}
