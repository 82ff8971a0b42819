#pragma once
// A product installation in a temporary folder, as the engine finds it: the default brand's machine
// and user values (written through the registry helper), the installation folder with its Firebird
// folder and alias file, the data folder. What differs per target lives in Installation<Target>.cpp:
// Linux gives the process private hive files, an empty init-script folder (no services) and its own
// instance lock folder, and links the real Firebird client library and tools; the Windows installation
// has no Firebird client, so a database of its alias file cannot be reached.

#include <filesystem>
#include <memory>
#include <string>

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

  // Folders end with the target's separator, as the registry values name them.
  std::string Root;
  std::string ProgramFolder;
  std::string FirebirdFolder;
  std::string DataFolder;

  // A UTF-8 path as the file system takes it.
  static std::filesystem::path PathOf(const std::string& AUtf8);
};

// The parts of the installation that differ per target.
namespace installation_target {
// Points the process at a registry, a service manager and an instance lock folder of the
// installation's own where the target allows it.
void UsePrivateSystem(const std::string& ARoot);
// The Firebird client library and tools the installation carries.
void AddFirebird(const std::string& AProgramFolder, const std::string& AFirebirdFolder);
// A port at the loopback address where no Firebird server answers.
int PortWithoutServer();
// Makes AFile unreadable while it stays a file, for as long as the answer lives.
std::shared_ptr<void> HoldUnreadable(const std::string& AFile);
}  // namespace installation_target
