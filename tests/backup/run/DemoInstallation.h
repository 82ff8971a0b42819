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
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "backup/DatabaseClient.h"
#include "backup/UServiceFunctions.h"
#include "platform/posix/HiveFileRegistry.h"

extern char** environ;

namespace runtest {

struct TProgramResult {
  int ExitCode = -1;   // -1: did not start, died by a signal or was killed at the time-out
  std::string Output;  // standard output and standard error
};

// Starts a program with an argument vector (no shell) and the null device as standard input; AOutput
// adds the actions that give it its standard output and error. Gives its pid, -1 when it did not start.
inline pid_t SpawnWith(const std::vector<std::string>& AArgs,
                       const std::function<void(posix_spawn_file_actions_t&)>& AOutput) {
  std::vector<char*> argv;
  for (const auto& arg : AArgs) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  AOutput(actions);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Runs a program with an argument vector (no shell), its output captured, killed after ATimeout.
inline TProgramResult RunProgram(const std::vector<std::string>& AArgs,
                                 std::chrono::milliseconds ATimeout = std::chrono::seconds(120)) {
  TProgramResult result;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  const pid_t pid = SpawnWith(AArgs, [&](posix_spawn_file_actions_t& AActions) {
    posix_spawn_file_actions_adddup2(&AActions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&AActions, fds[1], 2);
  });
  close(fds[1]);
  if (pid < 0) {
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

// Starts a program whose standard output and error are appended to ALogFile; gives its pid, -1 when it
// did not start.
inline pid_t SpawnProgram(const std::vector<std::string>& AArgs, const std::string& ALogFile) {
  return SpawnWith(AArgs, [&](posix_spawn_file_actions_t& AActions) {
    posix_spawn_file_actions_addopen(&AActions, 1, ALogFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&AActions, 1, 2);
  });
}

// A process as /proc/<pid>/stat shows it.
struct TProcessStat {
  pid_t Parent = 0;
  std::string Name;  // at most 15 characters
  char State = '?';  // 'Z': ended, not yet reaped
  unsigned long long StartTime = 0;
};

inline std::optional<TProcessStat> ReadProcessStat(pid_t APid) {
  std::ifstream file("/proc/" + std::to_string(APid) + "/stat");
  std::string text;
  if (!std::getline(file, text)) return std::nullopt;
  // "pid (name) state ppid ...": the name may hold blanks and parentheses; the last ')' ends it.
  const std::size_t open = text.find('('), close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  TProcessStat stat;
  stat.Name = text.substr(open + 1, close - open - 1);
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  // Fields from the third on: state, ppid, ..., the start time is the 22nd.
  for (int n = 3; n <= 22 && fields >> field; ++n) {
    if (n == 3) stat.State = field.empty() ? '?' : field[0];
    if (n == 4) stat.Parent = static_cast<pid_t>(std::stol(field));
    if (n == 22) stat.StartTime = std::stoull(field);
  }
  return stat;
}

// The living children of AParent with the process name AName.
inline std::vector<pid_t> ChildrenNamed(pid_t AParent, const std::string& AName) {
  std::vector<pid_t> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    const auto stat = ReadProcessStat(pid);
    if (stat && stat->Parent == AParent && stat->Name == AName && stat->State != 'Z') children.push_back(pid);
  }
  return children;
}

// Whether the process that started at AStartTime as APid has ended (a zombie has).
inline bool HasEnded(pid_t APid, unsigned long long AStartTime) {
  const auto stat = ReadProcessStat(APid);
  return !stat || stat->StartTime != AStartTime || stat->State == 'Z';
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

  // The installation's services: its init-script folder, which the platform's service control reads from
  // the environment.
  void UseServices() const { setenv("BRANTMOOR_INIT_DIR", Value("BRANTMOOR_INIT_DIR").c_str(), 1); }

  // The services and the registry hives, for a run whose host leaves the registry to the platform.
  void Apply() const {
    UseServices();
    for (const char* name : {"BRANTMOOR_MACHINE_HIVE", "BRANTMOOR_USER_HIVE"})
      setenv(name, Value(name).c_str(), 1);
  }

  // The installation's registry: its two hive files.
  TRegistryFactory Registry() const {
    const std::string machine = Value("BRANTMOOR_MACHINE_HIVE");
    const std::string user = Value("BRANTMOOR_USER_HIVE");
    return [machine, user] { return CreateHiveFileRegistry(machine, user); };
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

  // gfix -online through the installation's tools.
  TProgramResult BringOnline(const std::string& AAlias) const {
    return RunProgram({FirebirdFolder() + "Bin/gfix", "-online", DatabaseFile(AAlias), "-user", "SYSDBA",
                       "-password", "plumbcart"});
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
