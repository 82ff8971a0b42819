#pragma once
// A product installation in a temporary folder, as the engine finds it on Linux: machine and user
// hive files with the default brand's key, the installation folder with its Firebird folder, alias
// file, tools and client library, the data folder and an empty init-script folder (no services).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

class TInstallation {
 public:
  static constexpr const char* kProductKey = "SOFTWARE\\Tarnwick software GmbH\\FenKestrel Zeiterfassung";
  // Brand 0's key: filled with other folders, so a read under the wrong brand shows.
  static constexpr const char* kBrand0Key = "SOFTWARE\\Tarnwick software GmbH\\brisolo";

  TInstallation() {
    std::string folder = (std::filesystem::temp_directory_path() / "brantmoor-wizard-XXXXXX").string();
    if (!mkdtemp(folder.data())) throw std::runtime_error("no temporary folder");
    Root = folder;
    ProgramFolder = Root + "/Programm/";
    FirebirdFolder = ProgramFolder + "Firebird/";
    DataFolder = Root + "/Daten/";
    InitFolder = Root + "/init.d";
    for (const std::string& f : {FirebirdFolder + "Bin", DataFolder, InitFolder, Root + "/brand0/Firebird"})
      std::filesystem::create_directories(f);
    const std::filesystem::path client = "/usr/lib/x86_64-linux-gnu/libfbclient.so.2";
    if (std::filesystem::exists(client))
      std::filesystem::create_symlink(client, ProgramFolder + "libfbclient.so");
    for (const char* tool : {"gfix", "gbak"}) {
      const std::filesystem::path binary = std::filesystem::path("/usr/bin") / tool;
      if (std::filesystem::exists(binary))
        std::filesystem::create_symlink(binary, FirebirdFolder + "Bin/" + tool);
    }
    WriteAliases("");
    SetServer("127.0.0.1:C:\\Daten\\zeit.fdb", std::to_string(UnusedPort()));
    WriteMachineHive();
    setenv("BRANTMOOR_MACHINE_HIVE", (Root + "/machine.reg").c_str(), 1);
    setenv("BRANTMOOR_USER_HIVE", (Root + "/user.reg").c_str(), 1);
    setenv("BRANTMOOR_INIT_DIR", InitFolder.c_str(), 1);
  }

  ~TInstallation() {
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }

  TInstallation(const TInstallation&) = delete;
  TInstallation& operator=(const TInstallation&) = delete;

  void WriteAliases(const std::string& AText) { std::ofstream(FirebirdFolder + "aliases.conf") << AText; }

  // The user's values for the server: host value ("host:path") and port text.
  void SetServer(const std::string& AHostValue, const std::string& APort) {
    std::ofstream hive(Root + "/user.reg");
    hive << "Windows Registry Editor Version 5.00\n\n"
         << "[HKEY_CURRENT_USER\\" << kProductKey << "]\n"
         << "\"DBPfad_Dunmere\"=\"" << Escaped(AHostValue) << "\"\n"
         << "\"DBPfad_Port\"=\"" << APort << "\"\n";
  }

  // A TCP port on the loopback address that nothing listens on.
  static int UnusedPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
  }

  std::string Root;
  std::string ProgramFolder;
  std::string FirebirdFolder;
  std::string DataFolder;
  std::string InitFolder;

 private:
  static std::string Escaped(const std::string& AText) {
    std::string out;
    for (char c : AText) {
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
    return out;
  }

  void WriteMachineHive() {
    std::ofstream hive(Root + "/machine.reg");
    hive << "Windows Registry Editor Version 5.00\n\n"
         << "[HKEY_LOCAL_MACHINE\\" << kProductKey << "]\n"
         << "\"Path\"=\"" << Escaped(ProgramFolder) << "\"\n"
         << "\"DataFolder\"=\"" << Escaped(DataFolder) << "\"\n\n"
         << "[HKEY_LOCAL_MACHINE\\" << kBrand0Key << "]\n"
         << "\"Path\"=\"" << Escaped(Root + "/brand0/") << "\"\n"
         << "\"DataFolder\"=\"" << Escaped(Root + "/brand0/") << "\"\n";
  }
};
