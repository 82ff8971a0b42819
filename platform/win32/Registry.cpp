#include "platform/Registry.h"

#include <windows.h>

#include <vector>

#include "platform/win32/Utf16Text.h"

namespace {

// The predefined roots arrive as their 32-bit numbers; HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER are
// those numbers sign-extended.
HKEY HandleOf(TRegKey AKey) {
  if (AKey == kRegHKeyLocalMachine) return HKEY_LOCAL_MACHINE;
  if (AKey == kRegHKeyCurrentUser) return HKEY_CURRENT_USER;
  return reinterpret_cast<HKEY>(AKey);
}

class TWin32Registry final : public IRegistry {
 public:
  std::int32_t OpenKey(TRegKey AParent, const std::string& ASubKey, std::uint32_t AAccess,
                       TRegKey& AKey) override {
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HandleOf(AParent), WideFromUtf8(ASubKey).c_str(), 0, AAccess, &key);
    AKey = status == ERROR_SUCCESS ? reinterpret_cast<TRegKey>(key) : 0;
    return status;
  }

  std::int32_t CreateKey(TRegKey AParent, const std::string& ASubKey, std::uint32_t AAccess,
                         TRegKey& AKey) override {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HandleOf(AParent), WideFromUtf8(ASubKey).c_str(), 0, nullptr,
                                     REG_OPTION_NON_VOLATILE, AAccess, nullptr, &key, nullptr);
    AKey = status == ERROR_SUCCESS ? reinterpret_cast<TRegKey>(key) : 0;
    return status;
  }

  std::int32_t QueryValue(TRegKey AKey, const std::string& AName, std::uint32_t& AType,
                          std::string& AText) override {
    AType = REG_NONE;
    AText.clear();
    std::wstring name = WideFromUtf8(AName);
    DWORD type = REG_NONE;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(HandleOf(AKey), name.c_str(), nullptr, &type, nullptr, &size);
    // The value may grow between asking for its size and reading it.
    std::vector<BYTE> data;
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
      data.assign(size + sizeof(wchar_t), 0);
      DWORD capacity = size;
      status = RegQueryValueExW(HandleOf(AKey), name.c_str(), nullptr, &type, data.data(), &capacity);
      if (status == ERROR_SUCCESS) {
        size = capacity;
        break;
      }
      if (status == ERROR_MORE_DATA) size = capacity;
    }
    if (status != ERROR_SUCCESS) return status;
    AType = type;
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      std::size_t count = size / sizeof(wchar_t);
      const auto* chars = reinterpret_cast<const wchar_t*>(data.data());
      std::size_t length = 0;
      while (length < count && chars[length] != L'\0') ++length;
      AText = Utf8FromWide(chars, length);
    }
    return ERROR_SUCCESS;
  }

  std::int32_t SetValue(TRegKey AKey, const std::string& AName, std::uint32_t AType,
                        const std::string& AText) override {
    if (AType != REG_SZ && AType != REG_EXPAND_SZ) return ERROR_INVALID_PARAMETER;
    std::wstring text = WideFromUtf8(AText);
    return RegSetValueExW(HandleOf(AKey), WideFromUtf8(AName).c_str(), 0, AType,
                          reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }

  std::int32_t CloseKey(TRegKey AKey) override { return RegCloseKey(HandleOf(AKey)); }
};

}  // namespace

std::unique_ptr<IRegistry> CreatePlatformRegistry() { return std::make_unique<TWin32Registry>(); }
