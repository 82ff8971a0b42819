// Services as LSB init scripts: the service named N is the executable file N in the init-script folder.
// `status` answers the state (exit 0 running, 1 to 3 stopped); `stop` and `start` run in the background
// while the service reports itself pending, as a Windows service does, so that callers wait the same way
// on both systems.

#include "platform/ServiceControl.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace ServiceCodes;

// A `stop` or `start` that has not ended after this long is killed with its process group; the
// service then reports what `status` says. Callers give up their waits after 60 s, so a hanging
// script is always over before the wait is.
constexpr auto kScriptTimeout = std::chrono::seconds(30);
// A `status` run should answer at once; one that hangs this long counts as an unreadable state.
constexpr auto kStatusTimeout = std::chrono::seconds(10);
// Wait hint of a pending service: how often the caller should look again. A look while the script
// runs only asks whether it has ended, so it may be frequent; a longer hint would add most of itself to
// every stop and start of a quick daemon.
constexpr std::uint32_t kPendingWaitHint = 20;
constexpr auto kReapPoll = std::chrono::milliseconds(2);

const char* const kDefaultInitDir = "/etc/init.d";

// A `stop` or `start` running in the background. Kept for the whole process, not per handle or facade:
// every opener of the service sees it pending.
struct TScriptJob {
  pid_t Pid = -1;
  std::uint32_t PendingState = 0;
  std::uint32_t CheckPoint = 0;
  Clock::time_point Started;
};

std::mutex& JobsLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::string, TScriptJob>& Jobs() {
  static std::map<std::string, TScriptJob> jobs;
  return jobs;
}

// Starts `AScript AVerb` in a process group of its own with its standard streams on /dev/null (a
// daemon it leaves behind must not hold the caller's pipes). No shell: names may hold blanks.
pid_t SpawnScript(const std::string& AScript, const char* AVerb) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  sigset_t noSignals;
  sigemptyset(&noSignals);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGCHLD);
  posix_spawnattr_setsigmask(&attributes, &noSignals);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::string script = AScript;
  std::string verb = AVerb;
  char* argv[] = {script.data(), verb.data(), nullptr};
  pid_t pid = -1;
  const int error = posix_spawn(&pid, script.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? pid : -1;
}

// The exit code when the child has ended normally; nothing while it runs, or when it died by a signal
// (then AEnded is set all the same).
std::optional<int> TryReap(pid_t APid, bool& AEnded) {
  int status = 0;
  pid_t result;
  do {
    result = waitpid(APid, &status, WNOHANG);
  } while (result < 0 && errno == EINTR);
  AEnded = result != 0;
  if (result == APid && WIFEXITED(status)) return WEXITSTATUS(status);
  return std::nullopt;
}

void KillAndReap(pid_t APid) {
  kill(-APid, SIGKILL);
  int status = 0;
  while (waitpid(APid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Runs the script to its end, at most ATimeout; the exit code, or nothing when it could not run,
// died by a signal or was killed at the time-out.
std::optional<int> RunScript(const std::string& AScript, const char* AVerb, Clock::duration ATimeout) {
  const pid_t pid = SpawnScript(AScript, AVerb);
  if (pid < 0) return std::nullopt;
  const auto deadline = Clock::now() + ATimeout;
  for (;;) {
    bool ended = false;
    const std::optional<int> code = TryReap(pid, ended);
    if (ended) return code;
    if (Clock::now() >= deadline) {
      KillAndReap(pid);
      return std::nullopt;
    }
    std::this_thread::sleep_for(kReapPoll);
  }
}

// State by `status`: running, stopped, or nothing when the script cannot tell.
std::optional<std::uint32_t> ScriptState(const std::string& AScript) {
  const std::optional<int> code = RunScript(AScript, "status", kStatusTimeout);
  if (!code) return std::nullopt;
  if (*code == 0) return kRunning;
  if (*code >= 1 && *code <= 3) return kStopped;
  return std::nullopt;
}

void Fill(TServiceStatus& AStatus, std::uint32_t AState, std::uint32_t ACheckPoint, std::uint32_t AWaitHint) {
  AStatus = TServiceStatus{};
  AStatus.dwServiceType = kWin32OwnProcess;
  AStatus.dwCurrentState = AState;
  AStatus.dwControlsAccepted = AState == kRunning ? kAcceptStop : 0;
  AStatus.dwCheckPoint = ACheckPoint;
  AStatus.dwWaitHint = AWaitHint;
}

bool IsLocalMachine(const std::string& AMachineName) {
  if (AMachineName.empty()) return true;
  std::string name = AMachineName;
  if (name.rfind("\\\\", 0) == 0) name.erase(0, 2);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return false;
  const std::string local = host;
  if (name.size() != local.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) !=
        std::tolower(static_cast<unsigned char>(local[i])))
      return false;
  }
  return true;
}

bool IsDirectory(const std::string& APath) {
  struct stat info {};
  return stat(APath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsExecutableFile(const std::string& APath) {
  struct stat info {};
  return stat(APath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(APath.c_str(), X_OK) == 0;
}

class TInitScriptServiceControl final : public IServiceControl {
 public:
  ~TInitScriptServiceControl() override = default;

  TServiceHandle OpenSCManagerW(const std::string& AMachineName, std::uint32_t ADesiredAccess) override {
    if (!IsLocalMachine(AMachineName)) return 0;  // no remote managers here
    const char* folder = std::getenv("BRANTMOOR_INIT_DIR");
    const std::string dir = folder && *folder ? folder : kDefaultInitDir;
    if (!IsDirectory(dir)) return 0;
    return Add(THandle{true, dir, ADesiredAccess});
  }

  TServiceHandle OpenServiceW(TServiceHandle AManager, const std::string& AServiceName,
                              std::uint32_t ADesiredAccess) override {
    std::optional<THandle> manager = Find(AManager);
    if (!manager || !manager->IsManager) return 0;
    if (AServiceName.empty() || AServiceName == "." || AServiceName == ".." ||
        AServiceName.find('/') != std::string::npos)
      return 0;
    const std::string script = manager->Path + "/" + AServiceName;
    if (!IsExecutableFile(script)) return 0;
    return Add(THandle{false, script, ADesiredAccess});
  }

  bool ControlService(TServiceHandle AService, std::uint32_t AControl, TServiceStatus& AStatus) override {
    std::optional<THandle> service = Find(AService);
    if (!service || service->IsManager || !(service->Access & kServiceStop)) return false;
    std::lock_guard<std::mutex> guard(JobsLock());
    if (AControl != kControlStop || Jobs().count(service->Path)) {
      // Not a control we take, or one already under way: refused, with the current state.
      QueryLocked(service->Path, AStatus);
      return false;
    }
    const std::optional<std::uint32_t> state = ScriptState(service->Path);
    if (!state) return false;
    if (*state != kRunning) {
      Fill(AStatus, *state, 0, 0);  // stop of a stopped service: refused, the record says stopped
      return false;
    }
    const pid_t pid = SpawnScript(service->Path, "stop");
    if (pid < 0) {
      Fill(AStatus, kRunning, 0, 0);
      return false;
    }
    TScriptJob job{pid, kStopPending, 1, Clock::now()};
    Jobs()[service->Path] = job;
    Fill(AStatus, kStopPending, job.CheckPoint, kPendingWaitHint);
    return true;
  }

  bool StartServiceW(TServiceHandle AService) override {
    std::optional<THandle> service = Find(AService);
    if (!service || service->IsManager || !(service->Access & kServiceStart)) return false;
    std::lock_guard<std::mutex> guard(JobsLock());
    if (Jobs().count(service->Path)) return false;
    const std::optional<std::uint32_t> state = ScriptState(service->Path);
    if (!state || *state != kStopped) return false;  // a running service is not started again
    const pid_t pid = SpawnScript(service->Path, "start");
    if (pid < 0) return false;
    Jobs()[service->Path] = TScriptJob{pid, kStartPending, 0, Clock::now()};
    return true;
  }

  bool QueryServiceStatus(TServiceHandle AService, TServiceStatus& AStatus) override {
    std::optional<THandle> service = Find(AService);
    if (!service || service->IsManager || !(service->Access & kServiceQueryStatus)) return false;
    std::lock_guard<std::mutex> guard(JobsLock());
    return QueryLocked(service->Path, AStatus);
  }

  bool CloseServiceHandle(TServiceHandle AHandle) override {
    std::lock_guard<std::mutex> guard(FLock);
    return FHandles.erase(AHandle) == 1;
  }

  void Sleep(std::uint32_t AMilliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(AMilliseconds));
  }

  std::uint64_t GetTickCount64() override {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
  }

 private:
  struct THandle {
    bool IsManager = false;
    std::string Path;  // the folder of a manager, the script of a service
    std::uint32_t Access = 0;
  };

  TServiceHandle Add(THandle AHandle) {
    std::lock_guard<std::mutex> guard(FLock);
    const TServiceHandle handle = ++FLastHandle;
    FHandles.emplace(handle, std::move(AHandle));
    return handle;
  }

  std::optional<THandle> Find(TServiceHandle AHandle) {
    std::lock_guard<std::mutex> guard(FLock);
    const auto found = FHandles.find(AHandle);
    if (found == FHandles.end()) return std::nullopt;
    return found->second;
  }

  // With the jobs locked: pending while the script of a stop or start runs (check point rising at each
  // look), afterwards what `status` says with check point 0.
  static bool QueryLocked(const std::string& AScript, TServiceStatus& AStatus) {
    const auto found = Jobs().find(AScript);
    if (found != Jobs().end()) {
      TScriptJob& job = found->second;
      bool ended = false;
      TryReap(job.Pid, ended);
      if (!ended && Clock::now() - job.Started >= kScriptTimeout) {
        KillAndReap(job.Pid);
        ended = true;
      }
      if (!ended) {
        ++job.CheckPoint;
        Fill(AStatus, job.PendingState, job.CheckPoint, kPendingWaitHint);
        return true;
      }
      Jobs().erase(found);
    }
    const std::optional<std::uint32_t> state = ScriptState(AScript);
    if (!state) return false;
    Fill(AStatus, *state, 0, 0);
    return true;
  }

  std::mutex FLock;
  std::map<TServiceHandle, THandle> FHandles;
  TServiceHandle FLastHandle = 0;
};

}  // namespace

std::shared_ptr<IServiceControl> CreatePlatformServiceControl() {
  return std::make_shared<TInitScriptServiceControl>();
}
