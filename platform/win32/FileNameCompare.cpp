#include "platform/FileNameCompare.h"

#include <windows.h>

#include "platform/win32/Utf16Text.h"

bool SameFileName(const std::string& AFirst, const std::string& ASecond) {
  const std::wstring first = WideFromUtf8(AFirst);
  const std::wstring second = WideFromUtf8(ASecond);
  return CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()), second.c_str(),
                              static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}
