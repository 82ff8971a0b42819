#include "backup/Installation.h"

#include <utility>

#include "backup/AliasFile.h"
#include "foundation/Exceptions.h"
#include "foundation/NumberConversion.h"
#include "foundation/UBrandingInfo.h"
#include "foundation/URegistryHelper.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

namespace {

constexpr std::int32_t kDefaultPort = 3051;

}  // namespace

TInstallation::TInstallation(TRegistryFactory ARegistry) : FRegistry(std::move(ARegistry)) {
  const std::string host = ReadUserRegistryValue(ProductRegistryKey(), "DBPfad_Dunmere");
  const std::size_t colon = host.find(':');
  FServer = colon == std::string::npos ? std::string() : host.substr(0, colon);

  FPort = StrToIntDef(ReadUserRegistryValue(ProductRegistryKey(), "DBPfad_Port"), kDefaultPort);

  // Formed once, also from an empty installation folder: it stays for the installation's life.
  FFirebirdPath = GetProgramPath() + "Firebird" + PathDelim();
  ReadAliases();
}

std::string TInstallation::ProductRegistryKey() const {
  // Taken afresh from the branding record every time: the brand may have changed.
  return "SOFTWARE\\" + GetBrandingInfo().GetRegName() + GetBrandingInfo().GetProdukt();
}

// The local-machine lookup shared by the data and the installation folder: the product's key, then its
// WOW6432Node twin; an empty answer is not remembered.
std::string TInstallation::LookUpMachineFolder(std::string& AField, const std::string& AValueName) {
  if (!AField.empty()) return AField;
  const std::string productKey = ProductRegistryKey();
  AField = TRegistryHelper::ReadKey(FRegistry, HKLM, productKey, AValueName);
  if (AField.empty()) {
    const std::string prefix = "SOFTWARE\\";
    const std::string wowKey = "SOFTWARE\\WOW6432Node\\" + productKey.substr(prefix.size());
    AField = TRegistryHelper::ReadKey(FRegistry, HKLM, wowKey, AValueName);
  }
  return AField;
}

std::string TInstallation::GetDataPath() { return LookUpMachineFolder(FDataPath, "DataFolder"); }

std::string TInstallation::GetProgramPath() { return LookUpMachineFolder(FProgramPath, "Path"); }

std::string TInstallation::GetOfflineDBPath() {
  if (FOfflineDBPath.empty())
    FOfflineDBPath = TRegistryHelper::ReadKey(FRegistry, HKCU, ProductRegistryKey(), "DBPFAD_Erfassung");
  return FOfflineDBPath;
}

std::string TInstallation::GetBackupPath() {
  if (FBackupPath.empty()) FBackupPath = GetDataPath() + "V5_Backup";
  return FBackupPath;
}

void TInstallation::SetBackupPath(const std::string& backupPath) { FBackupPath = backupPath; }

void TInstallation::ReadAliases() {
  FDatabases.clear();
  const std::string fileName = FFirebirdPath + "aliases.conf";
  if (!FileExistsAt(fileName)) return;  // a folder of that name is no alias file either

  std::string content;
  int error = 0;
  if (!ReadRegularFile(fileName, content, error)) {
    throw EInOutError("Die Alias-Datei kann nicht gelesen werden: " + fileName + " (" +
                      SystemErrorText(error) + ")");
  }
  FDatabases = ParseAliasFile(std::move(content));
}

std::string TInstallation::ReadUserRegistryValue(const std::string& AKeyPath, const std::string& AValueName) {
  return ReadRegIniString(FRegistry, HKCU, AKeyPath, AValueName, "");
}
