// Child processes on POSIX: posix_spawn with one pipe for standard output and standard error, the
// command line split by the Windows rules, and a wait that watches the child (pidfd) and the pipe together.

#include "platform/ProcessFacade.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/CommandLineSplit.h"
#include "platform/Utf16Convert.h"

extern char** environ;

namespace {

// Output already taken from a pipe's read end but not yet handed out. Reading the pipe in large pieces
// saves a system call or two for every small block the caller asks for.
struct TReadBuffer {
  static constexpr std::size_t Capacity = 64 * 1024;
  std::vector<char> Data = std::vector<char>(Capacity);
  std::size_t Start = 0;
  std::size_t End = 0;
  std::size_t Size() const { return End - Start; }
};

struct TPosixObject {
  enum class TKind { Pipe, Device, Process, Thread } Kind = TKind::Pipe;
  int Fd = -1;  // a pipe end or an open device
  // The other end of the same pipe, so that a process given the write end can watch the read end.
  int PartnerFd = -1;
  // The read end's buffer, shared with the write end and with a process whose output goes there.
  std::shared_ptr<TReadBuffer> Buffer;
  pid_t Pid = 0;
  int PidFd = -1;
  int OutputFd = -1;  // own duplicate of the read end of the child's output pipe
  bool Reaped = false;
  bool ExitCodeKnown = false;
  std::uint32_t ExitCode = 0;
};

int OpenPidFd(pid_t APid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, APid, 0));
#else
  (void)APid;
  errno = ENOSYS;
  return -1;
#endif
}

std::uint32_t ExitCodeOf(int AStatus) {
  if (WIFEXITED(AStatus)) return static_cast<std::uint32_t>(WEXITSTATUS(AStatus));
  if (WIFSIGNALED(AStatus)) return 128u + static_cast<std::uint32_t>(WTERMSIG(AStatus));
  return 0;
}

class TPosixProcessFacade final : public IProcessFacade {
 public:
  ~TPosixProcessFacade() override {
    for (auto& entry : FObjects) Release(entry.second);
  }

  bool OpenNullDevice(TProcessHandle& AHandle) override {
    // Close-on-exec like the pipe's ends: a child gets it only as a standard handle.
    int fd;
    do {
      fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    TPosixObject device;
    device.Kind = TPosixObject::TKind::Device;
    device.Fd = fd;
    std::lock_guard<std::mutex> lock(FMutex);
    AHandle = Add(device);
    return true;
  }

  bool CreatePipe(TProcessHandle& AReadEnd, TProcessHandle& AWriteEnd) override {
    int fds[2];
    // Close-on-exec: a child gets the ends only as its standard handles, never by accident.
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    std::lock_guard<std::mutex> lock(FMutex);
    const auto buffer = std::make_shared<TReadBuffer>();
    TPosixObject readEnd;
    readEnd.Fd = fds[0];
    readEnd.PartnerFd = fds[1];
    readEnd.Buffer = buffer;
    TPosixObject writeEnd;
    writeEnd.Fd = fds[1];
    writeEnd.PartnerFd = fds[0];
    writeEnd.Buffer = buffer;
    AReadEnd = Add(readEnd);
    AWriteEnd = Add(writeEnd);
    return true;
  }

  bool CreateChildProcess(const std::string& ACommandLine, TProcessHandle AStdInput,
                          TProcessHandle AStdOutput, TProcessInformation& AInfo) override {
    int inFd = -1, outFd = -1, outReadFd = -1;
    std::shared_ptr<TReadBuffer> outBuffer;
    {
      std::lock_guard<std::mutex> lock(FMutex);
      const TPosixObject* in = Find(AStdInput, TPosixObject::TKind::Pipe);
      if (!in) in = Find(AStdInput, TPosixObject::TKind::Device);
      const TPosixObject* out = Find(AStdOutput, TPosixObject::TKind::Pipe);
      if (!in || !out) return false;
      inFd = in->Fd;
      outFd = out->Fd;
      outReadFd = out->PartnerFd;
      outBuffer = out->Buffer;
    }
    const std::vector<std::string> args = SplitCommandLine(ACommandLine);
    if (args.empty() || args[0].empty()) return false;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, inFd, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    // A fresh start as on Windows: no blocked signals, and SIGPIPE back to its default.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // glibc reports a failed exec through the result, so a missing program is known here.
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return false;

    TPosixObject process;
    process.Kind = TPosixObject::TKind::Process;
    process.Pid = pid;
    process.PidFd = OpenPidFd(pid);
    if (process.PidFd >= 0) ::fcntl(process.PidFd, F_SETFD, FD_CLOEXEC);
    process.OutputFd = outReadFd >= 0 ? ::fcntl(outReadFd, F_DUPFD_CLOEXEC, 0) : -1;
    process.Buffer = outBuffer;
    TPosixObject thread;
    thread.Kind = TPosixObject::TKind::Thread;
    std::lock_guard<std::mutex> lock(FMutex);
    AInfo.Process = Add(process);
    AInfo.Thread = Add(thread);
    return true;
  }

  TWaitResult WaitForSingleObject(TProcessHandle AProcess, std::uint32_t AMilliseconds) override {
    int pidFd, outputFd;
    {
      std::lock_guard<std::mutex> lock(FMutex);
      TPosixObject* p = Find(AProcess, TPosixObject::TKind::Process);
      if (!p) return TWaitResult::Failed;
      if (p->Reaped || (p->PidFd < 0 && TryReap(*p))) return TWaitResult::Signaled;
      // Output waiting in our own buffer counts as output that arrived.
      if (p->Buffer && p->Buffer->Size() > 0) return TWaitResult::TimedOut;
      pidFd = p->PidFd;
      outputFd = p->OutputFd;
    }
    using TClock = std::chrono::steady_clock;
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(AMilliseconds);
    while (true) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
      // Without a pidfd the child's end is only seen by looking again: do so every 5 ms.
      int timeout = static_cast<int>(left < 0 ? 0 : left);
      if (pidFd < 0 && timeout > 5) timeout = 5;
      pollfd fds[2];
      nfds_t count = 0;
      if (pidFd >= 0) fds[count++] = {pidFd, POLLIN, 0};
      const nfds_t outputIndex = count;
      if (outputFd >= 0) fds[count++] = {outputFd, POLLIN, 0};
      const int rc = ::poll(fds, count, timeout);
      if (rc < 0 && errno != EINTR) return TWaitResult::Failed;
      {
        std::lock_guard<std::mutex> lock(FMutex);
        TPosixObject* p = Find(AProcess, TPosixObject::TKind::Process);
        if (!p) return TWaitResult::Failed;
        if ((pidFd < 0 || (rc > 0 && (fds[0].revents & POLLIN))) && TryReap(*p)) return TWaitResult::Signaled;
      }
      if (rc > 0 && outputFd >= 0 && (fds[outputIndex].revents & POLLIN)) return TWaitResult::TimedOut;
      if (left <= 0) return TWaitResult::TimedOut;
    }
  }

  // Counts what this facade has taken from the pipe and not handed out yet; when that is nothing, whatever
  // the pipe holds is taken first (a read of a pipe that polls readable does not wait). FIONREAD would
  // tell without taking, but it needs the pipe's lock, which a child writing fast holds most of the time.
  bool PeekNamedPipe(TProcessHandle AReadEnd, std::uint32_t& ABytesAvailable) override {
    std::shared_ptr<TReadBuffer> buffer;
    const int fd = ReadEnd(AReadEnd, buffer);
    if (fd < 0) return false;
    if (buffer->Size() == 0) {
      pollfd readable = {fd, POLLIN, 0};
      int rc;
      do {
        rc = ::poll(&readable, 1, 0);
      } while (rc < 0 && errno == EINTR);
      if (rc < 0) return false;
      if (rc > 0 && (readable.revents & POLLIN) && !Fill(fd, *buffer)) return false;
    }
    ABytesAvailable = static_cast<std::uint32_t>(buffer->Size());
    return true;
  }

  // Like ReadFile on a pipe: blocks only while nothing is waiting, and gives at most ASize of what is.
  bool ReadFile(TProcessHandle AReadEnd, void* ABuffer, std::uint32_t ASize,
                std::uint32_t& ABytesRead) override {
    std::shared_ptr<TReadBuffer> buffer;
    const int fd = ReadEnd(AReadEnd, buffer);
    if (fd < 0) return false;
    TReadBuffer& b = *buffer;
    if (b.Size() == 0 && !Fill(fd, b)) return false;
    const std::size_t n = std::min(b.Size(), static_cast<std::size_t>(ASize));
    std::memcpy(ABuffer, b.Data.data() + b.Start, n);
    b.Start += n;
    if (b.Start == b.End) b.Start = b.End = 0;
    ABytesRead = static_cast<std::uint32_t>(n);
    return true;
  }

  // Console output is UTF-8 here: taken as it is, each ill-formed byte shown as U+FFFD.
  std::string OemToUtf8(const char* AText) override { return SanitizeUtf8(AText); }

  bool GetExitCodeProcess(TProcessHandle AProcess, std::uint32_t& AExitCode) override {
    std::lock_guard<std::mutex> lock(FMutex);
    TPosixObject* p = Find(AProcess, TPosixObject::TKind::Process);
    if (!p) return false;
    if (!(p->Reaped || TryReap(*p))) {
      AExitCode = STILL_ACTIVE_EXIT_CODE;
      return true;
    }
    if (!p->ExitCodeKnown) return false;
    AExitCode = p->ExitCode;
    return true;
  }

  bool CloseHandle(TProcessHandle AHandle) override {
    std::lock_guard<std::mutex> lock(FMutex);
    auto it = FObjects.find(AHandle);
    if (it == FObjects.end()) return false;
    Release(it->second);
    FObjects.erase(it);
    return true;
  }

 private:
  TProcessHandle Add(const TPosixObject& AObject) {
    const TProcessHandle handle = ++FLastHandle;
    FObjects.emplace(handle, AObject);
    return handle;
  }

  TPosixObject* Find(TProcessHandle AHandle, TPosixObject::TKind AKind) {
    auto it = FObjects.find(AHandle);
    return it != FObjects.end() && it->second.Kind == AKind ? &it->second : nullptr;
  }

  int ReadEnd(TProcessHandle AHandle, std::shared_ptr<TReadBuffer>& ABuffer) {
    std::lock_guard<std::mutex> lock(FMutex);
    const TPosixObject* o = Find(AHandle, TPosixObject::TKind::Pipe);
    if (!o || !o->Buffer) return -1;
    ABuffer = o->Buffer;
    return o->Fd;
  }

  // Reads what the pipe holds into the empty buffer; waits while the pipe is empty.
  static bool Fill(int AFd, TReadBuffer& ABuffer) {
    ssize_t n;
    do {
      n = ::read(AFd, ABuffer.Data.data(), TReadBuffer::Capacity);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;  // 0: every write end is closed, as a broken pipe on Windows
    ABuffer.Start = 0;
    ABuffer.End = static_cast<std::size_t>(n);
    return true;
  }

  static bool TryReap(TPosixObject& AProcess) {
    if (AProcess.Reaped) return true;
    int status = 0;
    pid_t rc;
    do {
      rc = ::waitpid(AProcess.Pid, &status, WNOHANG);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0 && errno == ECHILD) {
      // Someone else reaped it (SIGCHLD ignored): it has ended, its exit code is gone.
      AProcess.Reaped = true;
      return true;
    }
    if (rc != AProcess.Pid) return false;
    AProcess.Reaped = true;
    AProcess.ExitCodeKnown = true;
    AProcess.ExitCode = ExitCodeOf(status);
    return true;
  }

  static void Release(TPosixObject& AObject) {
    switch (AObject.Kind) {
      case TPosixObject::TKind::Pipe:
      case TPosixObject::TKind::Device:
        if (AObject.Fd >= 0) ::close(AObject.Fd);
        break;
      case TPosixObject::TKind::Process:
        // The child is never killed; one that has ended is reaped now.
        TryReap(AObject);
        if (AObject.PidFd >= 0) ::close(AObject.PidFd);
        if (AObject.OutputFd >= 0) ::close(AObject.OutputFd);
        break;
      case TPosixObject::TKind::Thread:
        break;
    }
    AObject.Fd = AObject.PidFd = AObject.OutputFd = -1;
  }

  std::mutex FMutex;
  std::map<TProcessHandle, TPosixObject> FObjects;
  TProcessHandle FLastHandle = 0;
};

}  // namespace

std::shared_ptr<IProcessFacade> CreatePlatformProcessFacade() {
  return std::make_shared<TPosixProcessFacade>();
}
