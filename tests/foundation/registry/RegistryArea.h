#pragma once
// The test's own corner of the platform's real registry: set up values of every type beside the helper,
// and look at what the helper left. One implementation per platform (Win32 calls; hive files).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/URegistryHelper.h"

struct TStoredValue {
  bool Exists = false;
  std::uint32_t Type = 0;
  std::string Text;  // for the two text types, up to the first zero character
};

class TRegistryArea {
 public:
  // Starts a clean area for the named test: what an earlier run left there is removed first.
  static std::unique_ptr<TRegistryArea> Create(const std::string& ATestName);
  virtual ~TRegistryArea() = default;

  // The test's own key below the hive, without a leading backslash.
  virtual std::string Base(TRegistryRoot ARoot) const = 0;
  // Stores a value of any type with the bytes as given, creating its key.
  virtual void PutValue(TRegistryRoot ARoot, const std::string& APath, const std::string& AName,
                        std::uint32_t AType, const std::vector<std::uint8_t>& AData) = 0;
  virtual bool KeyExists(TRegistryRoot ARoot, const std::string& APath) = 0;
  virtual TStoredValue GetValue(TRegistryRoot ARoot, const std::string& APath, const std::string& AName) = 0;
  // Makes APath (which must exist) a key that can be opened for querying values only: reading still
  // works, opening with full access, creating keys and writing values are refused.
  virtual void LockToQueryOnly(TRegistryRoot ARoot, const std::string& APath) = 0;
  // Makes sure that no key can be created below APath (APath itself may stay writable).
  virtual void RefuseKeysBelow(TRegistryRoot ARoot, const std::string& APath) = 0;
};

// Registry data as the registry stores it.
std::vector<std::uint8_t> TextData(const std::u16string& AText);  // with its terminating zero
std::vector<std::uint8_t> DwordData(std::uint32_t AValue);
