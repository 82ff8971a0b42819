#include "platform/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/posix/HiveFileRegistry.h"
#include "platform/posix/RegistryHive.h"

namespace {

// The rights that change a key or its values: KEY_SET_VALUE, KEY_CREATE_SUB_KEY, KEY_CREATE_LINK,
// DELETE, WRITE_DAC, WRITE_OWNER. A hive file that cannot be written refuses them.
constexpr std::uint32_t kWriteRights = 0x000D0026;

std::string EnvironmentValue(const char* AName) {
  const char* value = std::getenv(AName);
  return value ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = EnvironmentValue("HOME");
  if (!home.empty()) return home;
  if (const passwd* entry = getpwuid(getuid())) return entry->pw_dir ? entry->pw_dir : "";
  return std::string();
}

// Read at every open, so a changed environment takes effect at once.
std::string HivePathOf(TRegKey ARoot) {
  if (ARoot == kRegHKeyLocalMachine) {
    std::string path = EnvironmentValue("BRANTMOOR_MACHINE_HIVE");
    return path.empty() ? "/etc/brantmoor/machine.reg" : path;
  }
  std::string path = EnvironmentValue("BRANTMOOR_USER_HIVE");
  if (!path.empty()) return path;
  std::string config = EnvironmentValue("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') config = HomeFolder() + "/.config";
  return config + "/brantmoor/user.reg";
}

std::string RootNameOf(TRegKey ARoot) {
  return ARoot == kRegHKeyLocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

std::string FolderOf(const std::string& APath) {
  std::size_t slash = APath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : APath.substr(0, slash);
}

// The file a write replaces: a link to the hive is followed, so the link stays.
std::string RealPathOf(const std::string& APath) {
  char resolved[PATH_MAX];
  if (realpath(APath.c_str(), resolved)) return resolved;
  return APath;
}

// With the effective user's rights, which are those a write has.
bool CanAccess(const std::string& APath, int AMode) {
  return faccessat(AT_FDCWD, APath.c_str(), AMode, AT_EACCESS) == 0;
}

bool IsFolderWritable(const std::string& AFolder) {
  struct stat info {};
  return stat(AFolder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && CanAccess(AFolder, W_OK | X_OK);
}

// A hive can be written when its folder takes a new file and the hive is a readable, writable file or
// missing. An unreadable hive is never written: the write would lose what it holds.
bool IsHiveWritable(const std::string& APath) {
  std::string path = RealPathOf(APath);
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return errno == ENOENT && IsFolderWritable(FolderOf(path));
  return S_ISREG(info.st_mode) && CanAccess(path, R_OK | W_OK) && IsFolderWritable(FolderOf(path));
}

// A missing or unreadable hive reads as an empty one.
THive LoadHive(const std::string& APath) {
  std::ifstream file(APath, std::ios::binary);
  if (!file) return THive::Parse(std::string());
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (file.bad()) return THive::Parse(std::string());
  return THive::Parse(bytes.str());
}

bool WriteAll(int AFile, const std::string& ABytes) {
  std::size_t done = 0;
  while (done < ABytes.size()) {
    ssize_t written = write(AFile, ABytes.data() + done, ABytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// A new file in the hive's folder, renamed over the hive: a reader sees the old or the new hive, whole.
bool SaveHive(const std::string& APath, const THive& AHive) {
  std::string path = RealPathOf(APath);
  std::string folder = FolderOf(path);
  std::string name = path.substr(path.rfind('/') + 1);
  std::string temporary = folder + "/." + name + ".XXXXXX";
  int file = mkstemp(temporary.data());
  if (file < 0) return false;
  struct stat info {};
  mode_t mode = stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644;
  bool ok = WriteAll(file, AHive.Serialize()) && fchmod(file, mode) == 0 && fsync(file) == 0;
  ok = close(file) == 0 && ok;
  if (ok) ok = rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

// Key and value names stand on one line of the hive; a line break in one cannot be stored.
bool FitsOnOneLine(const std::string& AName) { return AName.find_first_of("\r\n") == std::string::npos; }

struct TOpenKey {
  TRegKey Root = 0;
  std::string HivePath;
  std::string Path;  // below the root, parts joined by backslashes
  std::uint32_t Access = 0;
};

// Splits a sub key into its parts: a leading backslash is a bad path; empty parts between or after the
// others do not count, as the registry takes them.
bool SplitSubKey(const std::string& ASubKey, std::vector<std::string>& AParts) {
  AParts.clear();
  if (!ASubKey.empty() && ASubKey[0] == '\\') return false;
  std::size_t pos = 0;
  while (pos < ASubKey.size()) {
    std::size_t end = ASubKey.find('\\', pos);
    if (end == std::string::npos) end = ASubKey.size();
    if (end > pos) AParts.push_back(ASubKey.substr(pos, end - pos));
    pos = end + 1;
  }
  return true;
}

class TPosixRegistry final : public IRegistry {
 public:
  // Empty paths: the hives the environment names, else the default locations, looked up at every open.
  TPosixRegistry(std::string AMachineHive, std::string AUserHive)
      : FMachineHive(std::move(AMachineHive)), FUserHive(std::move(AUserHive)) {}

  std::int32_t OpenKey(TRegKey AParent, const std::string& ASubKey, std::uint32_t AAccess,
                       TRegKey& AKey) override {
    return Open(AParent, ASubKey, AAccess, false, AKey);
  }

  std::int32_t CreateKey(TRegKey AParent, const std::string& ASubKey, std::uint32_t AAccess,
                         TRegKey& AKey) override {
    return Open(AParent, ASubKey, AAccess, true, AKey);
  }

  std::int32_t QueryValue(TRegKey AKey, const std::string& AName, std::uint32_t& AType,
                          std::string& AText) override {
    AType = kRegNone;
    AText.clear();
    TOpenKey key;
    if (!Resolve(AKey, key)) return kRegInvalidHandle;
    if (!(key.Access & kRegKeyQueryValue)) return kRegAccessDenied;
    THive hive = LoadHive(key.HivePath);
    std::string fullPath = FullPathOf(key);
    if (!key.Path.empty() && !hive.KeyExists(fullPath)) return kRegKeyDeleted;
    std::optional<THiveValue> value = hive.FindValue(fullPath, AName);
    if (!value) return kRegFileNotFound;
    AType = value->Type;
    if (value->Type == kRegSz || value->Type == kRegExpandSz) {
      std::size_t length = 0;
      while (length + 1 < value->Data.size() && (value->Data[length] != 0 || value->Data[length + 1] != 0)) {
        length += 2;
      }
      AText = Utf8OfUtf16Le(value->Data.data(), length);
    }
    return kRegSuccess;
  }

  std::int32_t SetValue(TRegKey AKey, const std::string& AName, std::uint32_t AType,
                        const std::string& AText) override {
    TOpenKey key;
    if (!Resolve(AKey, key)) return kRegInvalidHandle;
    if (!(key.Access & kRegKeySetValue)) return kRegAccessDenied;
    if (AType != kRegSz && AType != kRegExpandSz) return kRegInvalidParameter;
    if (!FitsOnOneLine(AName)) return kRegInvalidParameter;
    if (!IsHiveWritable(key.HivePath)) return kRegAccessDenied;
    THive hive = LoadHive(key.HivePath);
    std::string fullPath = FullPathOf(key);
    if (!key.Path.empty() && !hive.KeyExists(fullPath)) return kRegKeyDeleted;
    THiveValue value;
    value.Name = AName;
    value.Type = AType;
    value.Data = Utf16LeOf(AText);
    value.Data.push_back(0);
    value.Data.push_back(0);
    hive.SetValue(fullPath, value);
    return SaveHive(key.HivePath, hive) ? kRegSuccess : kRegAccessDenied;
  }

  std::int32_t CloseKey(TRegKey AKey) override {
    if (AKey == kRegHKeyLocalMachine || AKey == kRegHKeyCurrentUser) return kRegSuccess;
    return FKeys.erase(AKey) ? kRegSuccess : kRegInvalidHandle;
  }

 private:
  std::string FMachineHive;
  std::string FUserHive;
  std::map<TRegKey, TOpenKey> FKeys;
  TRegKey FNextKey = 0x100;

  std::string HiveOf(TRegKey ARoot) const {
    const std::string& chosen = ARoot == kRegHKeyLocalMachine ? FMachineHive : FUserHive;
    return chosen.empty() ? HivePathOf(ARoot) : chosen;
  }

  static std::string FullPathOf(const TOpenKey& AKey) {
    return AKey.Path.empty() ? RootNameOf(AKey.Root) : RootNameOf(AKey.Root) + "\\" + AKey.Path;
  }

  bool Resolve(TRegKey AKey, TOpenKey& AOpenKey) const {
    if (AKey == kRegHKeyLocalMachine || AKey == kRegHKeyCurrentUser) {
      AOpenKey.Root = AKey;
      AOpenKey.HivePath = HiveOf(AKey);
      AOpenKey.Path.clear();
      AOpenKey.Access = kRegKeyAllAccess;
      return true;
    }
    auto found = FKeys.find(AKey);
    if (found == FKeys.end()) return false;
    AOpenKey = found->second;
    return true;
  }

  std::int32_t Open(TRegKey AParent, const std::string& ASubKey, std::uint32_t AAccess, bool ACreate,
                    TRegKey& AKey) {
    AKey = 0;
    TOpenKey parent;
    if (!Resolve(AParent, parent)) return kRegInvalidHandle;
    std::vector<std::string> parts;
    if (!SplitSubKey(ASubKey, parts)) return kRegBadPathname;
    if (!FitsOnOneLine(ASubKey)) return kRegInvalidParameter;
    TOpenKey key = parent;
    key.Access = AAccess;
    for (const std::string& part : parts) key.Path += (key.Path.empty() ? "" : "\\") + part;

    THive hive = LoadHive(key.HivePath);
    std::string fullPath = FullPathOf(key);
    bool exists = key.Path.empty() || hive.KeyExists(fullPath);
    if (!exists && !ACreate) return kRegFileNotFound;
    bool writable = IsHiveWritable(key.HivePath);
    if ((AAccess & kWriteRights) && !writable) return kRegAccessDenied;
    if (!exists) {
      if (!(parent.Access & kRegKeyCreateSubKey) || !writable) return kRegAccessDenied;
      hive.AddKey(fullPath);
      if (!SaveHive(key.HivePath, hive)) return kRegAccessDenied;
    }
    AKey = FNextKey;
    FNextKey += 4;
    FKeys[AKey] = key;
    return kRegSuccess;
  }
};

}  // namespace

std::unique_ptr<IRegistry> CreatePlatformRegistry() { return std::make_unique<TPosixRegistry>("", ""); }

std::unique_ptr<IRegistry> CreateHiveFileRegistry(const std::string& AMachineHive,
                                                  const std::string& AUserHive) {
  return std::make_unique<TPosixRegistry>(AMachineHive, AUserHive);
}
