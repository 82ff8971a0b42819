#pragma once
// String values of the registry under the local-machine and the current-user hive. Every call is one
// self-contained access: it makes its own registry object, opens and closes its own key, and never lets
// a failure reach its caller.

#include <cstdint>
#include <string>

#include "platform/Registry.h"

enum TRegistryRoot { HKLM = 0, HKCU = 1 };

// The predefined root key of the hive: HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER.
std::uintptr_t RootKeyOf(TRegistryRoot ARoot);

// Each access goes through a registry object of its own, made by the factory given (empty, or left
// out: the platform's registry).
class TRegistryHelper {
 public:
  TRegistryHelper() = delete;
  // The text of the value AKeyName (empty: the key's default value) in the key APath, opened read-only
  // and never created. A REG_SZ or REG_EXPAND_SZ value gives its characters up to the first zero
  // character, unexpanded; a missing key or value, or a value of another type, gives the empty text.
  static std::string ReadKey(TRegistryRoot ARoot, const std::string& APath, const std::string& AKeyName);
  static std::string ReadKey(const TRegistryFactory& ARegistry, TRegistryRoot ARoot, const std::string& APath,
                             const std::string& AKeyName);
  // Stores AValue as REG_SZ, creating the key and every missing key above it; a value of that name is
  // replaced whatever its type. A refused write writes nothing and says nothing.
  static void WriteKey(TRegistryRoot ARoot, const std::string& APath, const std::string& AKeyName,
                       const std::string& AValue);
  static void WriteKey(const TRegistryFactory& ARegistry, TRegistryRoot ARoot, const std::string& APath,
                       const std::string& AKeyName, const std::string& AValue);
};

// The ini-style reader the engine uses for the current user's values: opens the key with full access
// (never read-only, never creating it); a key that cannot be opened so, a missing value or one of another
// type give ADefault; never raises.
std::string ReadRegIniString(TRegistryRoot ARoot, const std::string& ASection, const std::string& AIdent,
                             const std::string& ADefault);
std::string ReadRegIniString(const TRegistryFactory& ARegistry, TRegistryRoot ARoot,
                             const std::string& ASection, const std::string& AIdent,
                             const std::string& ADefault);
