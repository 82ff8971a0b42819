#pragma once
// A product installation in a temporary folder, as the engine finds it: the default brand's machine
// and user values (written through the registry helper), the installation folder with its Firebird
// folder and alias file, the data folder. What differs per target lives in Installation<Target>.cpp:
// Linux gives the installation hive files, an empty init-script folder (no services) and an instance
// lock folder of its own, and links the real Firebird client library and tools; the Windows installation
// lies in the prefix's registry and has no Firebird client, so a database of its alias file cannot be
// reached.

#include <filesystem>
#include <memory>
#include <string>

#include "backup/EngineHost.h"

class TTestInstallation {
 public:
  static constexpr const char* kProductKey = "SOFTWARE\\Tarnwick software GmbH\\FenKestrel Zeiterfassung";
  // Brand 0's key: filled with other folders, so a read under the wrong brand shows.
  static constexpr const char* kBrand0Key = "SOFTWARE\\Tarnwick software GmbH\\brisolo";

  TTestInstallation();
  ~TTestInstallation();
  TTestInstallation(const TTestInstallation&) = delete;
  TTestInstallation& operator=(const TTestInstallation&) = delete;

  void WriteAliases(const std::string& AText);
  // The user's values for the server: host value ("host:path") and port text.
  void SetServer(const std::string& AHostValue, const std::string& APort);
  // Keeps the alias file in place but unreadable for as long as the answer lives.
  std::shared_ptr<void> HoldAliasFileUnreadable();

  // The installation's registry, and an engine host that reads it.
  TRegistryFactory Registry() const { return FRegistry; }
  TBackupHost Host() const;
  // Points the program at the installation's registry too: the program's own start-up, run in the test,
  // and the programs the test starts, which take their host from the platform.
  void ShareRegistryWithPrograms() const;

  // Folders end with the target's separator, as the registry values name them.
  std::string Root;
  std::string ProgramFolder;
  std::string FirebirdFolder;
  std::string DataFolder;

  // A UTF-8 path as the file system takes it.
  static std::filesystem::path PathOf(const std::string& AUtf8);

 private:
  TRegistryFactory FRegistry;
};

// The parts of the installation that differ per target.
namespace installation_target {
// Points the process at a service manager and an instance lock folder of the installation's own where
// the target allows it; gives the installation's registry.
TRegistryFactory UsePrivateSystem(const std::string& ARoot);
// Points the process's platform registry at the installation's where the target allows it.
void ShareRegistry(const std::string& ARoot);
// The Firebird client library and tools the installation carries.
void AddFirebird(const std::string& AProgramFolder, const std::string& AFirebirdFolder);
// A port at the loopback address where no Firebird server answers.
int PortWithoutServer();
// Makes AFile unreadable while it stays a file, for as long as the answer lives.
std::shared_ptr<void> HoldUnreadable(const std::string& AFile);
}  // namespace installation_target
