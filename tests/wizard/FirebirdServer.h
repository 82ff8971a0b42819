#pragma once
// The private Firebird server the wizard's run tests share (a CTest fixture starts it before them):
// its folder and port, and another program attached to one of its databases.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

inline std::string ServerRoot() { return BRANTMOOR_FIREBIRD_ROOT; }

inline std::string ServerPort() {
  std::ifstream file(ServerRoot() + "/port");
  std::string port;
  file >> port;
  return port;
}

// The alias file line of one of the server's databases.
inline std::string AliasLine(const std::string& AAlias) {
  return "# Datenbanken der Zeiterfassung\n" + AAlias + "=" + ServerRoot() + "/data/" + AAlias + ".fdb\n";
}

// Another program attached to a database: isql holding its connection until it is told to end.
class TForeignAttachment {
 public:
  explicit TForeignAttachment(const std::string& AAlias)
      : FOutput(ServerRoot() + "/isql-" + AAlias + ".out") {
    const std::string command = std::string(BRANTMOOR_SOURCE_DIR) + "/tools/firebird-server.sh isql '" +
                                ServerRoot() + "' -q -user SYSDBA -password plumbcart 127.0.0.1/" +
                                ServerPort() + ":" + AAlias + " >'" + FOutput + "' 2>&1";
    FPipe = popen(command.c_str(), "w");
    if (!FPipe) throw std::runtime_error("cannot start isql");
    std::fputs("SELECT 'verbunden' FROM RDB$DATABASE;\n", FPipe);
    std::fflush(FPipe);
  }
  ~TForeignAttachment() {
    std::fputs("QUIT;\n", FPipe);
    pclose(FPipe);
  }
  TForeignAttachment(const TForeignAttachment&) = delete;
  TForeignAttachment& operator=(const TForeignAttachment&) = delete;

  bool Ready() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream file(FOutput);
      std::stringstream text;
      text << file.rdbuf();
      if (text.str().find("verbunden") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string FOutput;
  FILE* FPipe = nullptr;
};

// The server records this process's attachments under this path; the program knows its own by its name.
inline constexpr const char* kProgramProcessPath = "/opt/V4Brantmoor/V4Brantmoor";
