#pragma once
// The program's UTF-8 texts as the wide strings of the W functions, and back; and the 8-bit code pages
// (CP_ACP, CP_OEMCP) the system and the console tools use, through the same wide strings. Every text of
// the Windows target crosses between UTF-8 and UTF-16 here.

#include <string>
#include <string_view>

#include "platform/Utf16Convert.h"

inline std::wstring WideFromUtf8(std::string_view AText) {
  const std::u16string text = Utf8ToUtf16(AText);
  return std::wstring(text.begin(), text.end());
}

inline std::string Utf8FromWide(const wchar_t* AText, std::size_t ALength) {
  return Utf16ToUtf8(std::u16string(AText, AText + ALength));
}

inline std::string Utf8FromWide(const std::wstring& AText) {
  return Utf8FromWide(AText.data(), AText.size());
}

// A text in the code page ACodePage as UTF-8, and UTF-8 in that code page (what it cannot hold becomes
// the code page's default character).
std::string Utf8FromCodePage(std::string_view ABytes, unsigned ACodePage);
std::string CodePageFromUtf8(std::string_view AText, unsigned ACodePage);
