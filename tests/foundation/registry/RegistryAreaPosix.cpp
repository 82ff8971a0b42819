// The Linux hives are files; the area is a temporary folder with one machine and one user hive.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/Registry.h"
#include "tests/foundation/registry/RegistryArea.h"

namespace {

std::string HexBytes(const std::vector<std::uint8_t>& AData) {
  std::string text;
  for (std::size_t i = 0; i < AData.size(); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned>(AData[i]));
    text += (i ? "," : "") + std::string(byte);
  }
  return text;
}

std::string RootName(TRegistryRoot ARoot) {
  return ARoot == HKLM ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

class TPosixRegistryArea final : public TRegistryArea {
 public:
  explicit TPosixRegistryArea(const std::string& ATestName) : FName(ATestName) {
    std::string folder = (std::filesystem::temp_directory_path() / "brantmoor-registry-XXXXXX").string();
    if (!mkdtemp(folder.data())) throw std::runtime_error("no temporary folder");
    FFolder = folder;
    setenv("BRANTMOOR_MACHINE_HIVE", (FFolder / "machine.reg").c_str(), 1);
    setenv("BRANTMOOR_USER_HIVE", (FFolder / "user.reg").c_str(), 1);
  }

  ~TPosixRegistryArea() override {
    if (FDroppedRights) seteuid(0);
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }

  std::string Base(TRegistryRoot ARoot) const override {
    return std::string(ARoot == HKLM ? "SOFTWARE" : "Software") + "\\BrantmoorTests\\" + FName;
  }

  // Appended as a section of its own: an import merges sections of one key, and the last value wins.
  void PutValue(TRegistryRoot ARoot, const std::string& APath, const std::string& AName, std::uint32_t AType,
                const std::vector<std::uint8_t>& AData) override {
    std::ofstream hive(HivePath(ARoot), std::ios::app | std::ios::binary);
    if (hive.tellp() == 0) hive << "Windows Registry Editor Version 5.00\n\n";
    hive << "[" << RootName(ARoot) << "\\" << APath << "]\n";
    hive << (AName.empty() ? std::string("@") : "\"" + AName + "\"") << "=";
    if (AType == kRegDword && AData.size() == 4) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%08x",
                    static_cast<unsigned>(AData[0] | AData[1] << 8 | AData[2] << 16 | AData[3] << 24));
      hive << "dword:" << digits;
    } else if (AType == kRegBinary) {
      hive << "hex:" << HexBytes(AData);
    } else {
      hive << "hex(" << std::hex << AType << std::dec << "):" << HexBytes(AData);
    }
    hive << "\n\n";
    ASSERT_TRUE(hive.good());
  }

  bool KeyExists(TRegistryRoot ARoot, const std::string& APath) override {
    auto registry = CreatePlatformRegistry();
    TRegKey key = 0;
    if (registry->OpenKey(RootKeyOf(ARoot), APath, kRegKeyQueryValue, key) != kRegSuccess) return false;
    registry->CloseKey(key);
    return true;
  }

  TStoredValue GetValue(TRegistryRoot ARoot, const std::string& APath, const std::string& AName) override {
    auto registry = CreatePlatformRegistry();
    TStoredValue value;
    TRegKey key = 0;
    if (registry->OpenKey(RootKeyOf(ARoot), APath, kRegKeyQueryValue, key) != kRegSuccess) return value;
    value.Exists = registry->QueryValue(key, AName, value.Type, value.Text) == kRegSuccess;
    registry->CloseKey(key);
    return value;
  }

  // A hive file can only be locked whole: read-only file and folder, and the test runs on with the
  // rights of an unprivileged user, for whom file modes count.
  void LockToQueryOnly(TRegistryRoot ARoot, const std::string&) override {
    ASSERT_EQ(chmod(FFolder.c_str(), 0555), 0);
    ASSERT_EQ(chmod(HivePath(ARoot).c_str(), 0444), 0);
    if (geteuid() == 0) {
      ASSERT_EQ(seteuid(65534), 0);
      FDroppedRights = true;
    }
  }

  // A hive whose folder does not exist takes no key at all.
  void RefuseKeysBelow(TRegistryRoot ARoot, const std::string&) override {
    setenv(ARoot == HKLM ? "BRANTMOOR_MACHINE_HIVE" : "BRANTMOOR_USER_HIVE",
           (FFolder / "missing-folder" / "hive.reg").c_str(), 1);
  }

 private:
  std::string HivePath(TRegistryRoot ARoot) const {
    return (FFolder / (ARoot == HKLM ? "machine.reg" : "user.reg")).string();
  }

  std::string FName;
  std::filesystem::path FFolder;
  bool FDroppedRights = false;
};

}  // namespace

std::unique_ptr<TRegistryArea> TRegistryArea::Create(const std::string& ATestName) {
  return std::make_unique<TPosixRegistryArea>(ATestName);
}
