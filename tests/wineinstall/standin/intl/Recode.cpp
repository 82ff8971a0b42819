#include "Recode.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

int StandInRecode(unsigned AFromCodePage, unsigned AToCodePage, const char* AText, int ALength, char* ABuffer,
                  int ASize) {
  if (AText == nullptr || ALength <= 0) return 0;
  const int wideLength = MultiByteToWideChar(AFromCodePage, 0, AText, ALength, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(AFromCodePage, 0, AText, ALength, wide.data(), wideLength);
  const int length =
      WideCharToMultiByte(AToCodePage, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
  std::string converted(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(AToCodePage, 0, wide.data(), wideLength, converted.data(), length, nullptr, nullptr);
  if (ABuffer != nullptr && ASize > 0)
    std::memcpy(ABuffer, converted.data(), static_cast<std::size_t>(std::min(length, ASize)));
  return length;
}
