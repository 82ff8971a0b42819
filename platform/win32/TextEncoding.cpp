#include "platform/TextEncoding.h"

#include <windows.h>

std::string AnsiToUtf8(std::string_view AText) {
  if (AText.empty()) return {};
  const int size = static_cast<int>(AText.size());
  const int wide = MultiByteToWideChar(CP_ACP, 0, AText.data(), size, nullptr, 0);
  std::wstring w(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, AText.data(), size, w.data(), wide);
  const int narrow = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(narrow), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out.data(), narrow, nullptr, nullptr);
  return out;
}
