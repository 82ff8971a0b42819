// The tool runner's cost over the child's own time, measured side by side with plain POSIX code:
//   (a) a child printing 20 MB as fast as it can: the runner with a discarding memo against a plain pipe
//   reader; (b) 200 children printing one line each: the runner against a bare spawn and wait.
// Each figure is the best of several rounds, the two ways taking turns so that both see the same machine.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backup/EngineHost.h"
#include "backup/ToolRunner.h"
#include "platform/ProcessFacade.h"

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

class TDiscardingMemo : public IStatusLines {
 public:
  void Add(const std::string& AEntry) override { Bytes += AEntry.size(); }
  std::size_t Bytes = 0;
};

const std::string ChildPath = RUNNER_CHILD_PATH;
constexpr long FloodBytes = 20L * 1024 * 1024;

double Seconds(TClock::time_point AStart) {
  return std::chrono::duration<double>(TClock::now() - AStart).count();
}

// Spawns the child with its standard output and error on a fresh pipe; gives the read end.
pid_t Spawn(const std::vector<std::string>& AArgs, int& AReadFd) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  std::vector<char*> argv;
  for (const std::string& a : AArgs) argv.push_back(const_cast<char*>(a.c_str()));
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

double PlainReader(std::size_t& ABytes) {
  const TClock::time_point start = TClock::now();
  int fd = -1;
  const pid_t pid = Spawn({ChildPath, "flood", std::to_string(FloodBytes)}, fd);
  static char buffer[64 * 1024];
  ABytes = 0;
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof(buffer))) > 0) ABytes += static_cast<std::size_t>(n);
  ::close(fd);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return Seconds(start);
}

double BareSpawnAndWait(int ARuns) {
  const TClock::time_point start = TClock::now();
  for (int i = 0; i < ARuns; ++i) {
    int fd = -1;
    const pid_t pid = Spawn({ChildPath, "ticks", "1", "0"}, fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(fd);
  }
  return Seconds(start);
}

double UnderRunner(IProcessFacade& AProcesses, const std::string& AArguments, int ARuns,
                   std::size_t& ABytes) {
  TDiscardingMemo memo;
  const std::string tool = "\"" + ChildPath + "\"";
  const TClock::time_point start = TClock::now();
  for (int i = 0; i < ARuns; ++i) RunToolWith(AProcesses, &memo, {}, tool, AArguments);
  ABytes = memo.Bytes;
  return Seconds(start);
}

double Median(std::vector<double> AValues) {
  std::sort(AValues.begin(), AValues.end());
  const std::size_t n = AValues.size();
  return n % 2 ? AValues[n / 2] : (AValues[n / 2 - 1] + AValues[n / 2]) / 2;
}

}  // namespace

// The machine's load varies from moment to moment: each round measures both ways back to back, in
// alternating order, and the figure is the median of the rounds' ratios (the best times are shown too).
int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 41;
  const int shortRuns = 200;
  const int shortRounds = argc > 2 ? std::atoi(argv[2]) : 9;
  std::shared_ptr<IProcessFacade> processes = CreatePlatformProcessFacade();
  const std::string floodArguments = "flood " + std::to_string(FloodBytes);
  const std::string commandLine = "\"" + ChildPath + "\" " + floodArguments;

  std::vector<double> plainTimes, runnerTimes, speedRatios;
  std::size_t plainBytes = 0, runnerBytes = 0, dummy = 0;
  for (int r = 0; r < rounds; ++r) {
    double plain, runner;
    if (r % 2 == 0) {
      plain = PlainReader(plainBytes);
      runner = UnderRunner(*processes, floodArguments, 1, runnerBytes);
    } else {
      runner = UnderRunner(*processes, floodArguments, 1, runnerBytes);
      plain = PlainReader(plainBytes);
    }
    plainTimes.push_back(plain);
    runnerTimes.push_back(runner);
    speedRatios.push_back(plain / runner);
  }
  std::vector<double> bareTimes, runnerShortTimes, timeRatios;
  for (int r = 0; r < shortRounds; ++r) {
    double bare, runner;
    if (r % 2 == 0) {
      bare = BareSpawnAndWait(shortRuns);
      runner = UnderRunner(*processes, "ticks 1 0", shortRuns, dummy);
    } else {
      runner = UnderRunner(*processes, "ticks 1 0", shortRuns, dummy);
      bare = BareSpawnAndWait(shortRuns);
    }
    bareTimes.push_back(bare);
    runnerShortTimes.push_back(runner);
    timeRatios.push_back(runner / bare);
  }
  // The runner's memo holds the command line besides the output.
  runnerBytes -= commandLine.size();

  const double mb = static_cast<double>(FloodBytes) / (1024.0 * 1024.0);
  auto best = [](const std::vector<double>& AValues) {
    return *std::min_element(AValues.begin(), AValues.end());
  };
  std::printf("(a) 20 MB of output, %d rounds\n", rounds);
  std::printf("    plain pipe reader : best %7.1f ms (%7.1f MB/s), median %7.1f ms  (%zu bytes)\n",
              best(plainTimes) * 1e3, mb / best(plainTimes), Median(plainTimes) * 1e3, plainBytes);
  std::printf("    tool runner       : best %7.1f ms (%7.1f MB/s), median %7.1f ms  (%zu bytes)\n",
              best(runnerTimes) * 1e3, mb / best(runnerTimes), Median(runnerTimes) * 1e3, runnerBytes);
  std::printf("    runner speed / plain reader speed = %.3f  (median of the rounds; goal >= 0.9)\n",
              Median(speedRatios));
  std::printf("(b) %d children printing one line, %d rounds\n", shortRuns, shortRounds);
  std::printf("    bare spawn and wait: best %7.1f ms, median %7.1f ms  (%.3f ms per run)\n",
              best(bareTimes) * 1e3, Median(bareTimes) * 1e3, Median(bareTimes) * 1e3 / shortRuns);
  std::printf("    tool runner        : best %7.1f ms, median %7.1f ms  (%.3f ms per run)\n",
              best(runnerShortTimes) * 1e3, Median(runnerShortTimes) * 1e3,
              Median(runnerShortTimes) * 1e3 / shortRuns);
  std::printf("    runner time / bare time = %.3f  (median of the rounds; goal <= 1.05)\n",
              Median(timeRatios));
  return 0;
}
