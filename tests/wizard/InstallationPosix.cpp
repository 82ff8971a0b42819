// Linux: hive files, an init-script folder and a lock folder of the installation's own, the real Firebird
// client. The platform's service control and instance guard take their folders from the environment.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Installation.h"
#include "platform/posix/HiveFileRegistry.h"

namespace installation_target {

TRegistryFactory UsePrivateSystem(const std::string& ARoot) {
  const std::string init = ARoot + "/init.d";
  std::filesystem::create_directories(init);
  setenv("BRANTMOOR_INIT_DIR", init.c_str(), 1);
  // The program's one-instance lock as well: programs started by tests running side by side each get
  // their own.
  setenv("BRANTMOOR_LOCK_DIR", ARoot.c_str(), 1);
  const std::string machine = ARoot + "/machine.reg";
  const std::string user = ARoot + "/user.reg";
  return [machine, user] { return CreateHiveFileRegistry(machine, user); };
}

void ShareRegistry(const std::string& ARoot) {
  setenv("BRANTMOOR_MACHINE_HIVE", (ARoot + "/machine.reg").c_str(), 1);
  setenv("BRANTMOOR_USER_HIVE", (ARoot + "/user.reg").c_str(), 1);
}

void AddFirebird(const std::string& AProgramFolder, const std::string& AFirebirdFolder) {
  const std::filesystem::path client = "/usr/lib/x86_64-linux-gnu/libfbclient.so.2";
  if (std::filesystem::exists(client))
    std::filesystem::create_symlink(client, AProgramFolder + "libfbclient.so");
  for (const char* tool : {"gfix", "gbak"}) {
    const std::filesystem::path binary = std::filesystem::path("/usr/bin") / tool;
    if (std::filesystem::exists(binary))
      std::filesystem::create_symlink(binary, AFirebirdFolder + "Bin/" + tool);
  }
}

int PortWithoutServer() {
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

std::shared_ptr<void> HoldUnreadable(const std::string& AFile) {
  // A file that exists but whose reading fails (tests run as root, who may read any ordinary file).
  std::filesystem::remove(AFile);
  std::filesystem::create_symlink("/proc/self/mem", AFile);
  return std::shared_ptr<std::string>(new std::string(AFile), [](std::string* ALink) {
    std::filesystem::remove(*ALink);
    delete ALink;
  });
}

}  // namespace installation_target
