// The tool runner's cost over the child's own time, measured side by side with plain POSIX code:
//   (a) a child printing 20 MB as fast as it can: the runner with a discarding memo against a plain pipe
//   reader; (b) 200 children printing one line each: the runner against a bare spawn and wait.
// Each figure is the best of several rounds, the two ways taking turns so that both see the same machine.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Processes.h"
#include "RunnerChildPath.h"
#include "backup/EngineHost.h"
#include "backup/ToolRunner.h"
#include "platform/ProcessFacade.h"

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

double PlainReader(std::size_t& ABytes) {
  return ReadPlainly(ChildPath, {"flood", std::to_string(FloodBytes)}, ABytes);
}

double BareSpawnAndWait(int ARuns) { return SpawnAndWait(ChildPath, {"ticks", "1", "0"}, ARuns); }

double UnderRunner(IProcessFacade& AProcesses, const std::string& AArguments, int ARuns,
                   std::size_t& ABytes) {
  TDiscardingMemo memo;
  const std::string tool = "\"" + ChildPath + "\"";
  TToolRunner runner(AProcesses, memo, {});
  const TClock::time_point start = TClock::now();
  for (int i = 0; i < ARuns; ++i) runner.RunTool(tool, AArguments);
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
