#pragma once
// A private init-script folder for one test: BRANTMOOR_INIT_DIR points at it while it lives (the
// previous value comes back afterwards), and daemons its scripts left running are killed at the end.

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

class TInitScriptFolder {
 public:
  TInitScriptFolder() {
    static std::atomic<int> counter{0};
    FRoot = std::filesystem::temp_directory_path() /
            ("brantmoor-init-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(FRoot);
    std::filesystem::create_directories(InitDir());
    std::filesystem::create_directories(RunDir());
    if (const char* previous = getenv("BRANTMOOR_INIT_DIR")) FPrevious = previous;
    setenv("BRANTMOOR_INIT_DIR", InitDir().c_str(), 1);
  }

  ~TInitScriptFolder() {
    for (const auto& entry : std::filesystem::directory_iterator(RunDir())) {
      const pid_t pid = ReadPid(entry.path());
      if (pid > 0) kill(pid, SIGKILL);
    }
    std::error_code ignored;
    std::filesystem::remove_all(FRoot, ignored);
    if (FPrevious)
      setenv("BRANTMOOR_INIT_DIR", FPrevious->c_str(), 1);
    else
      unsetenv("BRANTMOOR_INIT_DIR");
  }

  TInitScriptFolder(const TInitScriptFolder&) = delete;
  TInitScriptFolder& operator=(const TInitScriptFolder&) = delete;

  std::filesystem::path InitDir() const { return FRoot / "init.d"; }
  std::filesystem::path RunDir() const { return FRoot / "run"; }

  // A service that is a real process: `start` leaves a sleeping daemon with a pid file, `stop` kills it.
  // Both take a moment, so the service is seen pending.
  void AddDaemon(const std::string& AName, const std::string& AStopSeconds = "0.3") {
    AddFile(AName, true,
            Header(AName) +
                "running() {\n"
                "  [ -f \"$pidfile\" ] || return 1\n"
                "  pid=$(cat \"$pidfile\")\n"
                "  [ -r \"/proc/$pid/status\" ] && ! grep -q '^State:[[:space:]]*Z' \"/proc/$pid/status\"\n"
                "}\n"
                "case \"$1\" in\n"
                "  start)\n"
                "    sleep 0.3\n"
                "    sleep 120 </dev/null >/dev/null 2>&1 &\n"
                "    echo $! > \"$pidfile\"\n"
                "    exit 0 ;;\n"
                "  stop)\n"
                "    running && kill \"$(cat \"$pidfile\")\"\n"
                "    sleep " +
                AStopSeconds +
                "\n"
                "    rm -f \"$pidfile\"\n"
                "    exit 0 ;;\n"
                "  status)\n"
                "    running && exit 0\n"
                "    exit 3 ;;\n"
                "esac\n"
                "exit 2\n");
  }

  // `status` always exits with AStatusCode; `start` and `stop` take a moment and exit with AScriptCode.
  void AddFixed(const std::string& AName, int AStatusCode, int AScriptCode) {
    AddFile(AName, true,
            Header(AName) + "case \"$1\" in\n  status) exit " + std::to_string(AStatusCode) +
                " ;;\n  start|stop) sleep 0.2; exit " + std::to_string(AScriptCode) + " ;;\nesac\nexit 2\n");
  }

  // Running, and its `stop` hangs in a child process whose pid it writes down.
  void AddHanging(const std::string& AName) {
    AddFile(AName, true,
            Header(AName) +
                "case \"$1\" in\n  status) exit 0 ;;\n"
                "  stop) sleep 300 </dev/null >/dev/null 2>&1 & echo $! > \"$pidfile\"; wait; exit 0 ;;\n"
                "esac\nexit 2\n");
  }

  void AddFile(const std::string& AName, bool AExecutable, const std::string& AText = "#!/bin/sh\nexit 0\n") {
    const std::filesystem::path path = InitDir() / AName;
    std::ofstream(path) << AText;
    chmod(path.c_str(), AExecutable ? 0755 : 0644);
  }

  pid_t DaemonPid(const std::string& AName) const { return ReadPid(RunDir() / (AName + ".pid")); }
  pid_t HangingPid(const std::string& AName) const { return DaemonPid(AName); }

  // Alive and not a zombie that nobody reaped yet.
  static bool IsAlive(pid_t APid) {
    std::ifstream status("/proc/" + std::to_string(APid) + "/status");
    if (!status) return false;
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("State:", 0) == 0) return line.find('Z') == std::string::npos;
    return false;
  }

 private:
  std::string Header(const std::string& AName) const {
    return "#!/bin/sh\npidfile='" + (RunDir() / (AName + ".pid")).string() + "'\n";
  }

  static pid_t ReadPid(const std::filesystem::path& APath) {
    std::ifstream file(APath);
    long pid = 0;
    if (!(file >> pid)) return 0;
    return static_cast<pid_t>(pid);
  }

  std::filesystem::path FRoot;
  std::optional<std::string> FPrevious;
};
