#include "foundation/URegistryHelper.h"

#include <initializer_list>
#include <memory>

#include "platform/Registry.h"

namespace {

// Key paths are relative to the root; one leading backslash names the same key.
std::string RelativePath(const std::string& APath) {
  return !APath.empty() && APath[0] == '\\' ? APath.substr(1) : APath;
}

// An open key, closed on every path out of the access.
class TOpenKey {
 public:
  explicit TOpenKey(IRegistry& ARegistry) : FRegistry(ARegistry) {}
  TOpenKey(const TOpenKey&) = delete;
  TOpenKey& operator=(const TOpenKey&) = delete;
  ~TOpenKey() { Close(); }

  TRegKey& Handle() { return FKey; }
  bool IsOpen() const { return FKey != 0; }
  void Close() {
    if (FKey != 0) FRegistry.CloseKey(FKey);
    FKey = 0;
  }

 private:
  IRegistry& FRegistry;
  TRegKey FKey = 0;
};

bool IsTextType(std::uint32_t AType) { return AType == kRegSz || AType == kRegExpandSz; }

std::unique_ptr<IRegistry> MakeRegistry(const TRegistryFactory& ARegistry) {
  return ARegistry ? ARegistry() : CreatePlatformRegistry();
}

}  // namespace

std::uintptr_t RootKeyOf(TRegistryRoot ARoot) {
  return ARoot == HKLM ? kRegHKeyLocalMachine : kRegHKeyCurrentUser;
}

std::string TRegistryHelper::ReadKey(TRegistryRoot ARoot, const std::string& APath,
                                     const std::string& AKeyName) {
  return ReadKey(nullptr, ARoot, APath, AKeyName);
}

std::string TRegistryHelper::ReadKey(const TRegistryFactory& ARegistry, TRegistryRoot ARoot,
                                     const std::string& APath, const std::string& AKeyName) {
  // The helper is documented to swallow every failure of the registry and give the empty text.
  try {
    std::unique_ptr<IRegistry> registry = MakeRegistry(ARegistry);
    TOpenKey key(*registry);
    std::string path = RelativePath(APath);
    // Read-only, asking for less each time the registry refuses.
    for (std::uint32_t access :
         {kRegKeyRead, kRegStandardRightsRead | kRegKeyQueryValue | kRegKeyEnumerateSubKeys,
          kRegKeyQueryValue}) {
      if (registry->OpenKey(RootKeyOf(ARoot), path, access, key.Handle()) == kRegSuccess) break;
      key.Handle() = 0;
    }
    if (!key.IsOpen()) return std::string();
    std::uint32_t type = kRegNone;
    std::string text;
    if (registry->QueryValue(key.Handle(), AKeyName, type, text) != kRegSuccess || !IsTextType(type)) {
      return std::string();
    }
    return text;
  } catch (...) {
    return std::string();
  }
}

void TRegistryHelper::WriteKey(TRegistryRoot ARoot, const std::string& APath, const std::string& AKeyName,
                               const std::string& AValue) {
  WriteKey(nullptr, ARoot, APath, AKeyName, AValue);
}

void TRegistryHelper::WriteKey(const TRegistryFactory& ARegistry, TRegistryRoot ARoot,
                               const std::string& APath, const std::string& AKeyName,
                               const std::string& AValue) {
  // Documented to swallow every failure: a refused write simply writes nothing.
  try {
    std::unique_ptr<IRegistry> registry = MakeRegistry(ARegistry);
    std::string path = RelativePath(APath);
    {
      TOpenKey created(*registry);
      if (registry->CreateKey(RootKeyOf(ARoot), path, kRegKeyAllAccess, created.Handle()) != kRegSuccess) {
        return;
      }
    }
    TOpenKey key(*registry);
    if (registry->OpenKey(RootKeyOf(ARoot), path, kRegKeyAllAccess, key.Handle()) != kRegSuccess) return;
    registry->SetValue(key.Handle(), AKeyName, kRegSz, AValue);
  } catch (...) {
  }
}

std::string ReadRegIniString(TRegistryRoot ARoot, const std::string& ASection, const std::string& AIdent,
                             const std::string& ADefault) {
  return ReadRegIniString(nullptr, ARoot, ASection, AIdent, ADefault);
}

std::string ReadRegIniString(const TRegistryFactory& ARegistry, TRegistryRoot ARoot,
                             const std::string& ASection, const std::string& AIdent,
                             const std::string& ADefault) {
  // Documented to swallow every failure of the registry and give the default.
  try {
    std::unique_ptr<IRegistry> registry = MakeRegistry(ARegistry);
    TOpenKey key(*registry);
    if (registry->OpenKey(RootKeyOf(ARoot), RelativePath(ASection), kRegKeyAllAccess, key.Handle()) !=
        kRegSuccess) {
      return ADefault;
    }
    std::uint32_t type = kRegNone;
    std::string text;
    if (registry->QueryValue(key.Handle(), AIdent, type, text) != kRegSuccess || !IsTextType(type)) {
      return ADefault;
    }
    return text;
  } catch (...) {
    return ADefault;
  }
}
