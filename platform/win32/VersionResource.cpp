#include "platform/VersionResource.h"

#include <windows.h>

#include "platform/win32/Utf16Text.h"

std::uint32_t FileVersionInfoSize(const std::string& AFileName) {
  DWORD handle = 0;
  return GetFileVersionInfoSizeW(WideFromUtf8(AFileName).c_str(), &handle);
}

bool FileVersionInfo(const std::string& AFileName, std::vector<std::uint8_t>& AData) {
  return GetFileVersionInfoW(WideFromUtf8(AFileName).c_str(), 0, static_cast<DWORD>(AData.size()),
                             AData.data()) != FALSE;
}

bool QueryVersionValue(const std::vector<std::uint8_t>& AData, const std::string& ASubBlock,
                       const void*& AValue, std::uint32_t& ALength) {
  void* value = nullptr;
  UINT length = 0;
  const BOOL found = VerQueryValueW(AData.data(), WideFromUtf8(ASubBlock).c_str(), &value, &length);
  AValue = found ? value : nullptr;
  ALength = found ? length : 0;
  return found != FALSE;
}
