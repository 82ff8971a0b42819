#pragma once
// The registry, reached as RegOpenKeyExW, RegCreateKeyExW, RegQueryValueExW, RegSetValueExW and
// RegCloseKey reach it. Key handles, access masks, value types and result codes carry the Win32 numbers,
// so one algorithm reads the same on every platform. Texts are UTF-8.
//
// On Linux the two hives are files in the Windows registry export format: the machine hive
// /etc/brantmoor/machine.reg and the user hive $XDG_CONFIG_HOME/brantmoor/user.reg (else
// ~/.config/brantmoor/user.reg); BRANTMOOR_MACHINE_HIVE and BRANTMOOR_USER_HIVE point elsewhere
// (platform/posix/HiveFileRegistry.h makes a registry over two files of one's choice).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

using TRegKey = std::uintptr_t;

// Predefined root keys.
inline constexpr TRegKey kRegHKeyCurrentUser = 0x80000001u;
inline constexpr TRegKey kRegHKeyLocalMachine = 0x80000002u;

// Access masks.
inline constexpr std::uint32_t kRegKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kRegKeySetValue = 0x0002;
inline constexpr std::uint32_t kRegKeyCreateSubKey = 0x0004;
inline constexpr std::uint32_t kRegKeyEnumerateSubKeys = 0x0008;
inline constexpr std::uint32_t kRegKeyNotify = 0x0010;
inline constexpr std::uint32_t kRegKeyCreateLink = 0x0020;
inline constexpr std::uint32_t kRegStandardRightsRead = 0x00020000;
inline constexpr std::uint32_t kRegKeyRead = 0x00020019;
inline constexpr std::uint32_t kRegKeyAllAccess = 0x000F003F;

// Value types.
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

// Result codes (Win32 error numbers).
inline constexpr std::int32_t kRegSuccess = 0;
inline constexpr std::int32_t kRegFileNotFound = 2;
inline constexpr std::int32_t kRegAccessDenied = 5;
inline constexpr std::int32_t kRegInvalidHandle = 6;
inline constexpr std::int32_t kRegInvalidParameter = 87;
inline constexpr std::int32_t kRegBadPathname = 161;
inline constexpr std::int32_t kRegKeyDeleted = 1018;

class IRegistry {
 public:
  virtual ~IRegistry() = default;
  // RegOpenKeyExW: opens ASubKey below AParent (a root or an open key) with the access asked for;
  // never creates it. An empty ASubKey opens AParent itself once more.
  virtual std::int32_t OpenKey(TRegKey AParent, const std::string& ASubKey, std::uint32_t AAccess,
                               TRegKey& AKey) = 0;
  // RegCreateKeyExW with a non-volatile key: opens ASubKey, creating it and every missing key above it.
  virtual std::int32_t CreateKey(TRegKey AParent, const std::string& ASubKey, std::uint32_t AAccess,
                                 TRegKey& AKey) = 0;
  // RegQueryValueExW: AType gets the value's type; AText gets the text of a REG_SZ or REG_EXPAND_SZ
  // value up to its first zero character (unexpanded) and stays empty for every other type.
  // An empty AName is the key's default value.
  virtual std::int32_t QueryValue(TRegKey AKey, const std::string& AName, std::uint32_t& AType,
                                  std::string& AText) = 0;
  // RegSetValueExW for the two text types: stores AText followed by one zero character, replacing a
  // value of that name whatever its type. Any other type is refused with kRegInvalidParameter.
  virtual std::int32_t SetValue(TRegKey AKey, const std::string& AName, std::uint32_t AType,
                                const std::string& AText) = 0;
  // RegCloseKey.
  virtual std::int32_t CloseKey(TRegKey AKey) = 0;
};

// The registry of the running platform.
std::unique_ptr<IRegistry> CreatePlatformRegistry();

// Makes a registry object for one access; an empty one stands for CreatePlatformRegistry. Tests hand in
// their own to inject failures the real registry cannot produce on demand.
using TRegistryFactory = std::function<std::unique_ptr<IRegistry>()>;
