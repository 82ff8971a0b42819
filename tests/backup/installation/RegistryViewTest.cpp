// The engine's two local-machine keys as a 32-bit program sees them on 64-bit Windows (Wine's 64-bit
// prefix): the product's 32-bit installer writes with no view flag into the 32-bit view, which the
// 64-bit view holds below SOFTWARE\WOW6432Node; the program reads with no view flag either.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "backup/Installation.h"
#include "foundation/UBrandingInfo.h"
#include "foundation/URegistryHelper.h"

namespace {

const std::wstring kCompanyProduct = L"Tarnwick software GmbH\\FenKestrel Zeiterfassung";
const std::wstring kProductKey = L"SOFTWARE\\" + kCompanyProduct;
const std::wstring kWowKey = L"SOFTWARE\\WOW6432Node\\" + kCompanyProduct;

// A writer of the given view: 0 is this 32-bit process's own view, as the product's installer has it.
void PutDataFolder(REGSAM AView, const std::wstring& AKey, const std::wstring& AFolder) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, AKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS | AView, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const LSTATUS status =
      RegSetValueExW(key, L"DataFolder", 0, REG_SZ, reinterpret_cast<const BYTE*>(AFolder.c_str()),
                     static_cast<DWORD>((AFolder.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  ASSERT_EQ(status, ERROR_SUCCESS);
}

bool KeyExists(REGSAM AView, const std::wstring& AKey) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, AKey.c_str(), 0, KEY_QUERY_VALUE | AView, &key) != ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

// The product's key in both views, taken apart through the 64-bit view, which holds both.
void RemoveProductKeys() {
  HKEY software = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &software) !=
      ERROR_SUCCESS)
    return;
  RegDeleteTreeW(software, kCompanyProduct.c_str());
  RegDeleteTreeW(software, (L"WOW6432Node\\" + kCompanyProduct).c_str());
  RegCloseKey(software);
}

class RegistryViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BOOL wow64 = FALSE;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    ASSERT_TRUE(wow64) << "a 32-bit process on 64-bit Windows";
    GetBrandingInfo().SetTyp(2);
    GetBrandingInfo().SetValues();
    RemoveProductKeys();
  }
  void TearDown() override { RemoveProductKeys(); }

  // The backup folder of an installation read from the platform's registry.
  static std::string BackupFolderOfANewEngine() { return TInstallation(nullptr).GetBackupPath(); }
};

TEST_F(RegistryViewTest, TheProgramFindsWhatThe32BitInstallerWrote) {
  PutDataFolder(0, kProductKey, L"C:\\Daten\\");
  EXPECT_EQ(BackupFolderOfANewEngine(), "C:\\Daten\\V5_Backup");
  // Where it lies: below WOW6432Node in the 64-bit view, not under SOFTWARE's own company key.
  EXPECT_TRUE(KeyExists(KEY_WOW64_64KEY, kWowKey));
  EXPECT_FALSE(KeyExists(KEY_WOW64_64KEY, kProductKey));
  // For a 32-bit program the WOW6432Node key is the same key as the product's: both names reach it.
  EXPECT_EQ(
      TRegistryHelper::ReadKey(
          HKLM, "SOFTWARE\\WOW6432Node\\Tarnwick software GmbH\\FenKestrel Zeiterfassung\\", "DataFolder"),
      "C:\\Daten\\");
}

TEST_F(RegistryViewTest, AValueBelowWow6432NodeOfThe64BitViewIsFound) {
  PutDataFolder(KEY_WOW64_64KEY, kWowKey, L"D:\\Zeit\\Daten\\");
  EXPECT_EQ(BackupFolderOfANewEngine(), "D:\\Zeit\\Daten\\V5_Backup");
  EXPECT_EQ(TRegistryHelper::ReadKey(HKLM, "SOFTWARE\\Tarnwick software GmbH\\FenKestrel Zeiterfassung\\",
                                     "DataFolder"),
            "D:\\Zeit\\Daten\\");
}

// What only a 64-bit program sees stays hidden from the program, also from its WOW6432Node lookup.
TEST_F(RegistryViewTest, AValueOnlyInThe64BitViewIsNotSeen) {
  PutDataFolder(KEY_WOW64_64KEY, kProductKey, L"E:\\Nur64\\");
  EXPECT_EQ(BackupFolderOfANewEngine(), "V5_Backup");

  PutDataFolder(0, kProductKey, L"C:\\Daten\\");
  EXPECT_EQ(BackupFolderOfANewEngine(), "C:\\Daten\\V5_Backup");
}

}  // namespace
