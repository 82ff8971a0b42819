#include "backup/UBackupHelper.h"

#include <chrono>
#include <thread>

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

TBackupHelper::TBackupHelper(IStatusLines* AStatus, TBackupHost AHost) : FHost(std::move(AHost)) {
  FStatus = AStatus;
  FDatenbank = std::make_unique<TStringList>();
  FAlias = std::make_unique<TStringList>();
  FErrorMessages = std::make_unique<TStringList>();

  const std::string host = ReadUserRegistryValue(ProductRegistryKey(), "DBPfad_Dunmere");
  const std::size_t colon = host.find(':');
  FServer = colon == std::string::npos ? std::string() : host.substr(0, colon);

  FPort = StrToIntDef(ReadUserRegistryValue(ProductRegistryKey(), "DBPfad_Port"), kDefaultPort);

  ReadAliases();
}

TBackupHelper::~TBackupHelper() {
  FDatenbank.reset();
  FAlias.reset();
  FErrorMessages.reset();
}

std::string TBackupHelper::ProductRegistryKey() const {
  // Taken afresh from the branding record every time: the brand may have changed.
  return "SOFTWARE\\" + GetBrandingInfo().GetRegName() + GetBrandingInfo().GetProdukt();
}

namespace {

// The local-machine lookup shared by the data and the installation folder: the product's key, then
// its WOW6432Node twin; an empty answer is not remembered.
std::string LookUpMachineFolder(std::string& AField, const std::string& AProductKey,
                                const std::string& AValueName) {
  if (!AField.empty()) return AField;
  AField = TRegistryHelper::ReadKey(HKLM, AProductKey, AValueName);
  if (AField.empty()) {
    const std::string prefix = "SOFTWARE\\";
    const std::string wowKey = "SOFTWARE\\WOW6432Node\\" + AProductKey.substr(prefix.size());
    AField = TRegistryHelper::ReadKey(HKLM, wowKey, AValueName);
  }
  return AField;
}

}  // namespace

std::string TBackupHelper::GetDataPath() {
  return LookUpMachineFolder(FDataPath, ProductRegistryKey(), "DataFolder");
}

std::string TBackupHelper::GetProgramPath() {
  return LookUpMachineFolder(FProgramPath, ProductRegistryKey(), "Path");
}

std::string TBackupHelper::GetOfflineDBPath() {
  if (FOfflineDBPath.empty())
    FOfflineDBPath = TRegistryHelper::ReadKey(HKCU, ProductRegistryKey(), "DBPFAD_Erfassung");
  return FOfflineDBPath;
}

TStringList& TBackupHelper::GetErrorMessages() { return *FErrorMessages; }

std::string TBackupHelper::GetFirebirdPath() {
  // Formed once: the appended folder name keeps the field non-empty for the engine's life.
  if (FFirebirdPath.empty()) FFirebirdPath = GetProgramPath() + "Firebird" + PathDelim();
  return FFirebirdPath;
}

std::string TBackupHelper::GetBackupPath() {
  if (FBackupPath.empty()) FBackupPath = GetDataPath() + "V5_Backup";
  return FBackupPath;
}

void TBackupHelper::SetBackupPath(const std::string& backupPath) { FBackupPath = backupPath; }

void TBackupHelper::ReadAliases() {
  FDatenbank->clear();
  FAlias->clear();
  const std::string fileName = GetFirebirdPath() + "aliases.conf";
  if (!FileExistsAt(fileName)) return;  // a folder of that name is no alias file either

  std::string content;
  int error = 0;
  if (!ReadRegularFile(fileName, content, error)) {
    throw EInOutError("Die Alias-Datei kann nicht gelesen werden: " + fileName + " (" +
                      SystemErrorText(error) + ")");
  }
  ParseAliasFile(std::move(content), *FAlias, *FDatenbank);
}

std::string TBackupHelper::ReadUserRegistryValue(const std::string& AKeyPath, const std::string& AValueName) {
  return ReadRegIniString(HKCU, AKeyPath, AValueName, "");
}

void TBackupHelper::Sleep(std::uint32_t AMilliseconds) {
  if (FHost.Sleep) {
    FHost.Sleep(AMilliseconds);
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(AMilliseconds));
  }
}
