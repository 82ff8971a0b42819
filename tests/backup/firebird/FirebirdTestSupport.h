#pragma once
// What the Firebird tests share: the private server started by the CTest fixture, a connection to it
// with the administrator account, and a foreign program (the attachment holder) in a process of its own.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "backup/DatabaseClient.h"

extern char** environ;

namespace fbtest {

// The fixture's server root and its port.
inline std::string ServerRoot() { return BRANTMOOR_FIREBIRD_ROOT; }
inline std::int32_t ServerPort() {
  std::ifstream file(ServerRoot() + "/port");
  std::int32_t port = 0;
  if (!(file >> port)) throw std::runtime_error("no private Firebird server at " + ServerRoot());
  return port;
}
inline std::string ClientLibrary() { return BRANTMOOR_FBCLIENT_LIBRARY; }

// Process name of the tests' own watching connections: holds the program's name, so the checks
// never take it for a foreign attachment.
inline const char* kWatcherProcess = "/opt/V4Brantmoor/Überwachung";

inline TConnectionSettings Settings(const std::string& ADatabase,
                                    const std::string& AProcessName = kWatcherProcess) {
  TConnectionSettings settings;
  settings.ClientLibrary = ClientLibrary();
  settings.Server = "127.0.0.1";
  settings.Port = ServerPort();
  settings.Database = ADatabase;
  settings.User = "SYSDBA";
  settings.Password = "plumbcart";
  settings.SQLDialect = 3;
  settings.ProcessName = AProcessName;
  return settings;
}

inline std::unique_ptr<IDatabaseConnection> Connect(const std::string& ADatabase,
                                                    const std::string& AProcessName = kWatcherProcess) {
  return CreateFirebirdClient()->Connect(Settings(ADatabase, AProcessName));
}

// All values of one column of a query, in the server's order.
inline std::vector<TFieldValue> Column(IDatabaseConnection& AConnection, const std::string& ASql,
                                       const std::string& AField) {
  std::vector<TFieldValue> values;
  auto query = AConnection.Open(ASql);
  while (query->Next()) values.push_back(query->FieldByName(AField));
  return values;
}

// The attachments of a database whose remote process is exactly this one, seen in a fresh snapshot.
inline int AttachmentsOf(const std::string& ADatabase, const std::string& AProcessName) {
  auto watcher = Connect(ADatabase);
  const auto values = Column(
      *watcher, "SELECT COUNT(*) AS N FROM MON$ATTACHMENTS WHERE MON$REMOTE_PROCESS = '" + AProcessName + "'",
      "N");
  return std::stoi(values.at(0).value());
}

// A foreign program holding attachments in a process of its own (firebird_attachment_holder).
class THolder {
 public:
  THolder(const std::string& ADatabase, const std::string& AProcessName, int ACount = 1,
          const std::string& AUser = "SYSDBA", const std::string& APassword = "plumbcart") {
    const std::vector<std::string> args = {BRANTMOOR_ATTACHMENT_HOLDER,
                                           ClientLibrary(),
                                           std::to_string(ServerPort()),
                                           ADatabase,
                                           AUser,
                                           APassword,
                                           AProcessName,
                                           std::to_string(ACount),
                                           "60"};
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    const int rc = posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    FOutput = fds[0];
    if (rc != 0) {
      FPid = -1;
      throw std::runtime_error("cannot start " + args[0]);
    }
  }
  ~THolder() {
    if (FPid > 0) {
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
    }
    close(FOutput);
  }
  THolder(const THolder&) = delete;
  THolder& operator=(const THolder&) = delete;

  // Next line of the holder's output, or "" when none came within the time.
  std::string ReadLine(std::chrono::milliseconds ATimeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + ATimeout;
    for (;;) {
      const auto newline = FBuffered.find('\n');
      if (newline != std::string::npos) {
        std::string line = FBuffered.substr(0, newline);
        FBuffered.erase(0, newline + 1);
        return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return {};
      pollfd fd{FOutput, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) return {};
      char chunk[256];
      const ssize_t n = read(FOutput, chunk, sizeof chunk);
      if (n <= 0) return {};
      FBuffered.append(chunk, static_cast<size_t>(n));
    }
  }

  // True when the holder announced that its attachments stand.
  bool Ready() { return ReadLine() == "ready"; }

  // True when the holder saw all its attachments end and left on its own within the time.
  bool Ended(std::chrono::milliseconds ATimeout = std::chrono::seconds(30)) {
    if (ReadLine(ATimeout) != "ended") return false;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(FPid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FPid = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // True while the holder keeps its attachments (it said nothing within the time).
  bool StillHolding(std::chrono::milliseconds AFor = std::chrono::milliseconds(600)) {
    return ReadLine(AFor).empty() && FPid > 0 && waitpid(FPid, nullptr, WNOHANG) == 0;
  }

 private:
  pid_t FPid = -1;
  int FOutput = -1;
  std::string FBuffered;
};

}  // namespace fbtest
