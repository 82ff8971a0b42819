// Under Wine the area is a key of the real registry, one per test, under both hives.

#include <aclapi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/win32/Utf16Text.h"
#include "tests/foundation/registry/RegistryArea.h"

namespace {

HKEY RootOf(TRegistryRoot ARoot) { return ARoot == HKLM ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// The one key a test locks; unlocked again before the area is removed, so a later run can remove it.
constexpr const char* kLockedKey = "\\Locked";

class TWin32RegistryArea final : public TRegistryArea {
 public:
  explicit TWin32RegistryArea(const std::string& ATestName) : FName(ATestName) { Clean(); }
  ~TWin32RegistryArea() override { Clean(); }

  std::string Base(TRegistryRoot ARoot) const override {
    return std::string(ARoot == HKLM ? "SOFTWARE" : "Software") + "\\BrantmoorTests\\" + FName;
  }

  void PutValue(TRegistryRoot ARoot, const std::string& APath, const std::string& AName, std::uint32_t AType,
                const std::vector<std::uint8_t>& AData) override {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(RootOf(ARoot), WideFromUtf8(APath).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    LSTATUS status = RegSetValueExW(key, WideFromUtf8(AName).c_str(), 0, AType, AData.data(),
                                    static_cast<DWORD>(AData.size()));
    RegCloseKey(key);
    ASSERT_EQ(status, ERROR_SUCCESS);
  }

  bool KeyExists(TRegistryRoot ARoot, const std::string& APath) override {
    HKEY key = nullptr;
    if (RegOpenKeyExW(RootOf(ARoot), WideFromUtf8(APath).c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(key);
    return true;
  }

  TStoredValue GetValue(TRegistryRoot ARoot, const std::string& APath, const std::string& AName) override {
    TStoredValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExW(RootOf(ARoot), WideFromUtf8(APath).c_str(), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
      return value;
    }
    DWORD type = 0;
    DWORD size = 0;
    std::wstring name = WideFromUtf8(AName);
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      std::vector<BYTE> data(size + sizeof(wchar_t), 0);
      value.Exists = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
      value.Type = type;
      if (type == REG_SZ || type == REG_EXPAND_SZ)
        value.Text = Utf8FromWide(reinterpret_cast<const wchar_t*>(data.data()));
    }
    RegCloseKey(key);
    return value;
  }

  // A protected access list that lets everyone query values and nothing else: KEY_READ and the
  // full access are refused, and so is every change.
  void LockToQueryOnly(TRegistryRoot ARoot, const std::string& APath) override {
    ASSERT_EQ(APath, Base(ARoot) + kLockedKey) << "the area unlocks this one key only";
    SetAccess(ARoot, APath, KEY_QUERY_VALUE);
  }

  // Wine and Windows refuse a non-volatile key below a volatile one. The keys above it are made
  // first, non-volatile: made with it, they would be volatile too and refuse the other tests' keys.
  void RefuseKeysBelow(TRegistryRoot ARoot, const std::string& APath) override {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(RootOf(ARoot), WideFromUtf8(APath.substr(0, APath.rfind('\\'))).c_str(), 0,
                              nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(RootOf(ARoot), WideFromUtf8(APath).c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    HKEY probe = nullptr;
    ASSERT_EQ(RegCreateKeyExW(RootOf(ARoot), WideFromUtf8(APath + "\\Probe").c_str(), 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &probe, nullptr),
              ERROR_CHILD_MUST_BE_VOLATILE);
  }

 private:
  void SetAccess(TRegistryRoot ARoot, const std::string& APath, DWORD AAccess) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(RootOf(ARoot), WideFromUtf8(APath).c_str(), 0, WRITE_DAC, &key), ERROR_SUCCESS);
    EXPLICIT_ACCESSW entry{};
    entry.grfAccessPermissions = AAccess;
    entry.grfAccessMode = SET_ACCESS;
    entry.grfInheritance = NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    entry.Trustee.ptstrName = const_cast<LPWSTR>(L"EVERYONE");
    PACL acl = nullptr;
    ASSERT_EQ(SetEntriesInAclW(1, &entry, nullptr, &acl), ERROR_SUCCESS);
    DWORD status =
        SetSecurityInfo(key, SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                        nullptr, nullptr, acl, nullptr);
    LocalFree(acl);
    RegCloseKey(key);
    ASSERT_EQ(status, ERROR_SUCCESS);
  }

  void Clean() {
    for (TRegistryRoot root : {HKLM, HKCU}) {
      // The owner may always change the access list, also of a key locked by an aborted run.
      HKEY locked = nullptr;
      if (RegOpenKeyExW(RootOf(root), WideFromUtf8(Base(root) + kLockedKey).c_str(), 0, WRITE_DAC, &locked) ==
          ERROR_SUCCESS) {
        SetSecurityInfo(locked, SE_REGISTRY_KEY,
                        DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        nullptr, nullptr);
        RegCloseKey(locked);
      }
      RegDeleteTreeW(RootOf(root), WideFromUtf8(Base(root)).c_str());
    }
  }

  std::string FName;
};

}  // namespace

std::unique_ptr<TRegistryArea> TRegistryArea::Create(const std::string& ATestName) {
  return std::make_unique<TWin32RegistryArea>(ATestName);
}
