#include "Installation.h"

#include <fstream>
#include <random>
#include <stdexcept>

#include "foundation/URegistryHelper.h"

std::filesystem::path TTestInstallation::PathOf(const std::string& AUtf8) {
  return std::filesystem::path(std::u8string(AUtf8.begin(), AUtf8.end()));
}

TTestInstallation::TTestInstallation() {
  const std::string separator(1, static_cast<char>(std::filesystem::path::preferred_separator));
  std::random_device random;
  for (int attempt = 0; Root.empty(); ++attempt) {
    if (attempt == 100) throw std::runtime_error("no temporary folder");
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brantmoor-wizard-" + std::to_string(random()));
    if (std::filesystem::create_directory(folder)) Root = folder.string();
  }
  ProgramFolder = Root + separator + "Programm" + separator;
  FirebirdFolder = ProgramFolder + "Firebird" + separator;
  DataFolder = Root + separator + "Daten" + separator;
  const std::string brand0 = Root + separator + "brand0" + separator;
  for (const std::string& f : {FirebirdFolder + "Bin", DataFolder, brand0 + "Firebird"})
    std::filesystem::create_directories(PathOf(f));

  FRegistry = installation_target::UsePrivateSystem(Root);
  installation_target::AddFirebird(ProgramFolder, FirebirdFolder);
  WriteAliases("");
  SetServer("127.0.0.1:C:\\Daten\\zeit.fdb", std::to_string(installation_target::PortWithoutServer()));
  TRegistryHelper::WriteKey(FRegistry, HKLM, kProductKey, "Path", ProgramFolder);
  TRegistryHelper::WriteKey(FRegistry, HKLM, kProductKey, "DataFolder", DataFolder);
  TRegistryHelper::WriteKey(FRegistry, HKLM, kBrand0Key, "Path", brand0);
  TRegistryHelper::WriteKey(FRegistry, HKLM, kBrand0Key, "DataFolder", brand0);
}

TTestInstallation::~TTestInstallation() {
  std::error_code ignored;
  std::filesystem::remove_all(PathOf(Root), ignored);
}

void TTestInstallation::WriteAliases(const std::string& AText) {
  std::ofstream(PathOf(FirebirdFolder + "aliases.conf"), std::ios::binary) << AText;
}

void TTestInstallation::SetServer(const std::string& AHostValue, const std::string& APort) {
  TRegistryHelper::WriteKey(FRegistry, HKCU, kProductKey, "DBPfad_Dunmere", AHostValue);
  TRegistryHelper::WriteKey(FRegistry, HKCU, kProductKey, "DBPfad_Port", APort);
}

TBackupHost TTestInstallation::Host() const {
  TBackupHost host;
  host.Registry = FRegistry;
  return host;
}

void TTestInstallation::ShareRegistryWithPrograms() const { installation_target::ShareRegistry(Root); }

std::shared_ptr<void> TTestInstallation::HoldAliasFileUnreadable() {
  return installation_target::HoldUnreadable(FirebirdFolder + "aliases.conf");
}
