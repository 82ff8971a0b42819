#pragma once
// The product's installation as the engine finds it: its folders, the host and port of its Firebird
// server, and the databases of its alias file. Host, port, the Firebird folder and the databases are
// read once, when the installation is made, and stay for its life. The data folder and the installation
// folder are looked up at first need, and again while they are not found; the offline database path
// only when it is asked for. Every registry value lies under the product's key, formed afresh from the
// branding record at each read. Nothing here writes anywhere.

#include <cstdint>
#include <string>
#include <vector>

#include "backup/Database.h"
#include "platform/Registry.h"

class TInstallation {
 public:
  // ARegistry: the registry to read (empty: the platform's). Reads host, port and the alias file; an
  // alias file that exists but cannot be read raises EInOutError.
  explicit TInstallation(TRegistryFactory ARegistry);

  // The data folder (machine value "DataFolder"), possibly empty.
  std::string GetDataPath();
  // The installation folder (machine value "Path"), possibly empty.
  std::string GetProgramPath();
  // The current user's value "DBPFAD_Erfassung", kept once found.
  std::string GetOfflineDBPath();
  // The installation folder followed by "Firebird" and a separator, as formed when the installation was
  // read: a folder found later does not move it.
  const std::string& GetFirebirdPath() const { return FFirebirdPath; }
  // The folder set, else (formed at first need) the data folder followed by "V5_Backup".
  std::string GetBackupPath();
  // The folder for every later backup, unchanged; the empty text brings the default back.
  void SetBackupPath(const std::string& backupPath);

  // The host before the first ":" of the user's value "DBPfad_Dunmere" (empty without one), and the port
  // of "DBPfad_Port" (3051 when it is no whole number).
  const std::string& Server() const { return FServer; }
  std::int32_t Port() const { return FPort; }
  // The databases of the alias file, in file order; empty when there is no alias file.
  const std::vector<TDatabase>& Databases() const { return FDatabases; }

 private:
  std::string ProductRegistryKey() const;
  std::string LookUpMachineFolder(std::string& AField, const std::string& AValueName);
  std::string ReadUserRegistryValue(const std::string& AKeyPath, const std::string& AValueName);
  void ReadAliases();

  TRegistryFactory FRegistry;
  std::string FDataPath;
  std::string FOfflineDBPath;
  std::string FBackupPath;
  std::string FProgramPath;
  std::string FFirebirdPath;
  std::string FServer;
  std::int32_t FPort = 0;
  // One record per alias-file line: the original's FAlias and FDatenbank, kept together.
  std::vector<TDatabase> FDatabases;
};
