#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>

#include "Processes.h"

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point AStart) {
  return std::chrono::duration<double>(TClock::now() - AStart).count();
}

// Spawns the child with its standard output and error on a fresh pipe; gives the read end.
pid_t Spawn(const std::string& AProgram, const std::vector<std::string>& AArguments, int& AReadFd) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  std::vector<std::string> args{AProgram};
  args.insert(args.end(), AArguments.begin(), AArguments.end());
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  pid_t pid = -1;
  if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  AReadFd = fds[0];
  return pid;
}

}  // namespace

double ReadPlainly(const std::string& AProgram, const std::vector<std::string>& AArguments,
                   std::size_t& ABytes) {
  const TClock::time_point start = TClock::now();
  int fd = -1;
  const pid_t pid = Spawn(AProgram, AArguments, fd);
  static char buffer[64 * 1024];
  ABytes = 0;
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof(buffer))) > 0) ABytes += static_cast<std::size_t>(n);
  ::close(fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return Seconds(start);
}

double SpawnAndWait(const std::string& AProgram, const std::vector<std::string>& AArguments, int ARuns) {
  const TClock::time_point start = TClock::now();
  for (int i = 0; i < ARuns; ++i) {
    int fd = -1;
    const pid_t pid = Spawn(AProgram, AArguments, fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fd);
  }
  return Seconds(start);
}

double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The POSIX facade's wait has always ended at the arrival of output.
TWaitResult WaitForProcessOnly(IProcessFacade& AProcesses, TProcessHandle AProcess,
                               std::uint32_t AMilliseconds) {
  return AProcesses.WaitForSingleObject(AProcess, AMilliseconds);
}
