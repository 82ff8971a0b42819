#include "platform/win32/Utf16Text.h"

#include <windows.h>

std::string Utf8FromCodePage(std::string_view ABytes, unsigned ACodePage) {
  if (ABytes.empty()) return std::string();
  const int length =
      MultiByteToWideChar(ACodePage, 0, ABytes.data(), static_cast<int>(ABytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(ACodePage, 0, ABytes.data(), static_cast<int>(ABytes.size()), wide.data(), length);
  return Utf8FromWide(wide);
}

std::string CodePageFromUtf8(std::string_view AText, unsigned ACodePage) {
  const std::wstring wide = WideFromUtf8(AText);
  if (wide.empty()) return std::string();
  const int length = WideCharToMultiByte(ACodePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string result(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(ACodePage, 0, wide.data(), static_cast<int>(wide.size()), result.data(), length,
                      nullptr, nullptr);
  return result;
}
