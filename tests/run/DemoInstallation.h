#pragma once
// The demo installation a CTest fixture laid out for one test (tools/demo-install.sh): its folders,
// its server, its services, and programs run against it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "backup/DatabaseClient.h"
#include "backup/UServiceFunctions.h"

extern char** environ;

namespace runtest {

struct TProgramResult {
  int ExitCode = -1;   // -1: did not start, died by a signal or was killed at the time-out
  std::string Output;  // standard output and standard error
};

// Runs a program with an argument vector (no shell), its output captured, killed after ATimeout.
inline TProgramResult RunProgram(const std::vector<std::string>& AArgs,
                                 std::chrono::milliseconds ATimeout = std::chrono::seconds(120)) {
  TProgramResult result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  std::vector<char*> argv;
  for (const auto& arg : AArgs) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return result;
  }
  const auto deadline = std::chrono::steady_clock::now() + ATimeout;
  int status = 0;
  bool reaped = false;
  for (;;) {
    pollfd fd{fds[0], POLLIN, 0};
    const int ready = poll(&fd, 1, 100);
    if (ready > 0) {
      char chunk[4096];
      const ssize_t n = read(fds[0], chunk, sizeof chunk);
      if (n > 0) {
        result.Output.append(chunk, static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0) break;  // every writer is gone
    }
    if (!reaped && waitpid(pid, &status, WNOHANG) == pid) reaped = true;
    // A daemon the program left behind may hold the pipe: once the program is gone and nothing
    // more comes, stop reading.
    if (reaped && ready == 0) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      break;
    }
  }
  close(fds[0]);
  if (!reaped) waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.ExitCode = WEXITSTATUS(status);
  return result;
}

// The installation named by BRANTMOOR_DEMO_FOLDER, as its env.sh describes it.
class TDemoInstallation {
 public:
  TDemoInstallation() {
    const char* folder = std::getenv("BRANTMOOR_DEMO_FOLDER");
    if (!folder || !*folder) throw std::runtime_error("BRANTMOOR_DEMO_FOLDER is not set (run through ctest)");
    std::ifstream file(std::string(folder) + "/env.sh");
    if (!file) throw std::runtime_error(std::string("no demo installation at ") + folder);
    std::string line;
    while (std::getline(file, line)) {
      const std::string prefix = "export ";
      const std::size_t eq = line.find('=');
      if (line.rfind(prefix, 0) != 0 || eq == std::string::npos) continue;
      // Values are quoted for the shell with backslashes only (printf %q of plain paths).
      std::string value;
      for (std::size_t i = eq + 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        value += line[i];
      }
      FValues[line.substr(prefix.size(), eq - prefix.size())] = value;
    }
  }

  std::string Value(const std::string& AName) const {
    const auto found = FValues.find(AName);
    if (found == FValues.end()) throw std::runtime_error("env.sh has no " + AName);
    return found->second;
  }

  // Points this process at the installation's registry hives and init scripts.
  void Apply() const {
    for (const char* name : {"BRANTMOOR_MACHINE_HIVE", "BRANTMOOR_USER_HIVE", "BRANTMOOR_INIT_DIR"})
      setenv(name, Value(name).c_str(), 1);
  }

  std::string Folder() const { return Value("BRANTMOOR_DEMO_FOLDER"); }
  std::string Installation() const { return Value("BRANTMOOR_DEMO_INSTALLATION"); }  // ends with '/'
  std::string FirebirdFolder() const { return Installation() + "Firebird/"; }
  std::string Data() const { return Value("BRANTMOOR_DEMO_DATA"); }  // ends with '/'
  std::string BackupFolder() const { return Value("BRANTMOOR_DEMO_BACKUP"); }
  std::string AliasFile() const { return FirebirdFolder() + "aliases.conf"; }
  std::int32_t Port() const { return std::stoi(Value("BRANTMOOR_FIREBIRD_PORT")); }
  std::vector<std::string> Aliases() const {
    std::istringstream words(Value("BRANTMOOR_DEMO_ALIASES"));
    std::vector<std::string> aliases;
    for (std::string word; words >> word;) aliases.push_back(word);
    return aliases;
  }
  std::string DatabaseFile(const std::string& AAlias) const {
    return Data() + "Datenbanken/" + AAlias + ".fdb";
  }
  std::string BackupFile(const std::string& AAlias) const { return BackupFolder() + "/" + AAlias + ".fbk"; }

  // The pid of the running Firebird server (changes when its services restart it).
  std::string ServerPid() const {
    std::ifstream file(Value("BRANTMOOR_FIREBIRD_ROOT") + "/server.pid");
    std::string pid;
    file >> pid;
    return pid;
  }

  // A foreign program attached to the alias; gives the pid file that ends it (Release).
  std::string Hold(const std::string& AAlias) const {
    const TProgramResult result = RunProgram({BRANTMOOR_DEMO_INSTALL, "hold", Folder(), AAlias});
    if (result.ExitCode != 0) throw std::runtime_error("hold " + AAlias + " failed: " + result.Output);
    std::string pidFile = result.Output;
    while (!pidFile.empty() && (pidFile.back() == '\n' || pidFile.back() == '\r')) pidFile.pop_back();
    return pidFile;
  }
  void Release(const std::string& APidFile) const {
    RunProgram({BRANTMOOR_DEMO_INSTALL, "release", APidFile});
  }
  // The foreign programs the fixture started (--foreign).
  std::vector<std::string> Holders() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(Folder() + "/run/holders"))
      if (entry.path().extension() == ".pid") files.push_back(entry.path().string());
    return files;
  }

  // A connection as a watcher whose process name holds the program's name, so no check counts it.
  std::unique_ptr<IDatabaseConnection> Connect(const std::string& ADatabase) const {
    TConnectionSettings settings;
    settings.ClientLibrary = Installation() + "libfbclient.so";
    settings.Server = "127.0.0.1";
    settings.Port = Port();
    settings.Database = ADatabase;
    settings.User = "SYSDBA";
    settings.Password = "plumbcart";
    settings.ProcessName = "/opt/V4Brantmoor/Beobachter";
    return CreateFirebirdClient()->Connect(settings);
  }

  // The rows of ITEMS, "id:name", in key order.
  std::vector<std::string> Rows(const std::string& ADatabase) const {
    auto connection = Connect(ADatabase);
    auto query = connection->Open("SELECT ID, NAME FROM ITEMS ORDER BY ID");
    std::vector<std::string> rows;
    while (query->Next())
      rows.push_back(query->FieldByName("ID").value_or("") + ":" + query->FieldByName("NAME").value_or(""));
    return rows;
  }

  // 0 when the database is online.
  std::string ShutdownMode(const std::string& ADatabase) const {
    auto connection = Connect(ADatabase);
    auto query = connection->Open("SELECT MON$SHUTDOWN_MODE AS M FROM MON$DATABASE");
    return query->Next() ? query->FieldByName("M").value_or("?") : "?";
  }

  // Restores a backup file with gbak -c into a new database file; gives gbak's output.
  TProgramResult Restore(const std::string& ABackupFile, const std::string& ATarget) const {
    return RunProgram({FirebirdFolder() + "Bin/gbak", "-c", ABackupFile, ATarget, "-user", "SYSDBA",
                       "-password", "plumbcart"});
  }

 private:
  std::map<std::string, std::string> FValues;
};

inline const std::vector<std::string> kFirebirdServices = {"FirebirdServerFenKestrel Zeiterfassung V4",
                                                           "FirebirdGuardianFenKestrel Zeiterfassung V4"};
inline const std::vector<std::string> kProductServices = {"FKMobileServiceV4", "FKZEFServerV4",
                                                          "FKZEFGuardianV4"};

// The state numbers of the services, as the service control stand-in reads them.
inline std::vector<std::int32_t> States(const std::vector<std::string>& AServices) {
  std::vector<std::int32_t> states;
  for (const auto& name : AServices) states.push_back(QueryServiceState("", name));
  return states;
}

}  // namespace runtest
