// The tool runner writing a long tool output into the real status memo of the target's wizard face, pumped
// by the face's own message pump, side by side with a plain pipe reader of the same child and with the
// read cycle, wait and memo appends as they were before (the baseline, "before"). The child prints 10,000
// and 40,000 lines like gbak's verbose output (54 bytes a line), at about gbak's pace (10 lines, then a
// pause of a millisecond) and as fast as it can. For each it prints, as the median of the rounds:
//   - the run time, and its ratio to the plain reader's;
//   - the longest time the window took to answer a message that another thread sent it every 100 ms
//     (goal: at most 0.3 s);
//   - the memo's cost per 2400-byte block over the first 240 KB and over the 240 KB around 2 MB, split
//     into the appends and the pumps (which paint the memo); goal: within 1.5x of each other;
//   - the CPU time of the GUI thread during the run.
// Linux (Qt, offscreen):
//   build/linux/benchmarks/runner_window_benchmark [rounds]
// Windows (Win32, under Wine in a virtual X server):
//   xvfb-run -a build/windows/wine-run.sh build/windows/benchmarks/runner_window_benchmark.exe [rounds]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BenchmarkForm.h"
#include "Processes.h"
#include "RunnerBefore.h"
#include "RunnerChildPath.h"
#include "backup/EngineHost.h"
#include "backup/ToolRunner.h"
#include "platform/ProcessFacade.h"

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point AStart) {
  return std::chrono::duration<double>(TClock::now() - AStart).count();
}

constexpr double kBlock = ToolOutputBlockSize;
constexpr std::size_t kCostWindow = 100 * ToolOutputBlockSize;
constexpr std::size_t kLateCenter = 2000 * 1000;

// What the memo and the pump cost, and how much the memo held at the time.
class TCostLog {
 public:
  void Entry(std::size_t ABytesBefore, std::size_t ABytes, double ASeconds) {
    FEntries.push_back({ABytesBefore, ABytes, ASeconds});
  }
  void Pump(std::size_t ABytesBefore, double ASeconds) { FPumps.push_back({ABytesBefore, 0, ASeconds}); }

  // Seconds per 2400 bytes of entries while the memo held [AFrom, ATo) bytes, taken by the appends and by
  // the pumps; NaN when the memo never held that much.
  struct TCost {
    double Appends = NAN;
    double Pumps = NAN;
  };
  TCost PerBlock(std::size_t AFrom, std::size_t ATo) const {
    double appends = 0, pumps = 0, bytes = 0;
    for (const TItem& e : FEntries)
      if (e.BytesBefore >= AFrom && e.BytesBefore < ATo) {
        appends += e.Seconds;
        bytes += static_cast<double>(e.Bytes);
      }
    for (const TItem& p : FPumps)
      if (p.BytesBefore >= AFrom && p.BytesBefore < ATo) pumps += p.Seconds;
    if (bytes < kCostWindow / 2) return {};
    return {appends / (bytes / kBlock), pumps / (bytes / kBlock)};
  }

 private:
  struct TItem {
    std::size_t BytesBefore, Bytes;
    double Seconds;
  };
  std::vector<TItem> FEntries, FPumps;
};

class TTimedMemo final : public IStatusLines {
 public:
  TTimedMemo(IStatusLines& AMemo, TCostLog& ALog) : FMemo(AMemo), FLog(ALog) {}
  void Add(const std::string& AEntry) override {
    const TClock::time_point start = TClock::now();
    FMemo.Add(AEntry);
    FLog.Entry(Bytes, AEntry.size(), Seconds(start));
    Bytes += AEntry.size();
  }
  std::size_t Bytes = 0;

 private:
  IStatusLines& FMemo;
  TCostLog& FLog;
};

// Another thread sends the window a message every 100 ms and waits for its answer; the longest wait is
// the longest time the window did not answer.
class TAnswerProbe {
 public:
  explicit TAnswerProbe(IBenchmarkForm& AForm) : FForm(AForm), FThread([this] { Loop(); }) {}
  // Pumps until the last question is answered; gives the longest wait in seconds.
  double Stop() {
    FStop = true;
    while (!FDone) {
      FForm.ProcessMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FThread.join();
    return FLongest;
  }

 private:
  void Loop() {
    while (!FStop) {
      const TClock::time_point asked = TClock::now();
      FForm.AskForAnswer();
      FLongest = std::max(FLongest, Seconds(asked));
      std::this_thread::sleep_until(asked + std::chrono::milliseconds(100));
    }
    FDone = true;
  }
  IBenchmarkForm& FForm;
  std::atomic<bool> FStop{false}, FDone{false};
  double FLongest = 0;
  std::thread FThread;
};

struct TWindowRun {
  double Seconds = 0;
  double LongestUnanswered = 0;
  TCostLog::TCost CostStart;
  TCostLog::TCost CostLate;
  double GuiCpu = 0;
  std::size_t Bytes = 0;
};

const std::string ChildPath = RUNNER_CHILD_PATH;

// The child's arguments: ALines lines, a pause of a millisecond after every ALinesPerMs lines (0: none).
std::vector<std::string> GbakLike(long ALines, int ALinesPerMs) {
  return {"gbak", std::to_string(ALines), std::to_string(ALinesPerMs)};
}

TWindowRun RunThroughWindow(IProcessFacade& AProcesses, bool ABefore,
                            const std::vector<std::string>& AArguments) {
  std::unique_ptr<IBenchmarkForm> form = OpenBenchmarkForm();
  TCostLog log;
  TTimedMemo memo(ABefore ? form->MemoBefore() : form->Memo(), log);
  const std::function<void()> pump = [&] {
    const TClock::time_point start = TClock::now();
    form->ProcessMessages();
    log.Pump(memo.Bytes, Seconds(start));
  };
  const std::string tool = "\"" + ChildPath + "\"";
  std::string arguments;
  for (const std::string& a : AArguments) arguments += (arguments.empty() ? "" : " ") + a;

  TAnswerProbe probe(*form);
  const double cpu = ThreadCpuSeconds();
  const TClock::time_point start = TClock::now();
  if (ABefore)
    RunToolBefore(AProcesses, memo, pump, tool, arguments);
  else
    TToolRunner(AProcesses, memo, pump).RunTool(tool, arguments);
  TWindowRun run;
  run.Seconds = Seconds(start);
  run.GuiCpu = ThreadCpuSeconds() - cpu;
  run.LongestUnanswered = probe.Stop();
  run.CostStart = log.PerBlock(0, kCostWindow);
  run.CostLate = log.PerBlock(kLateCenter - kCostWindow / 2, kLateCenter + kCostWindow / 2);
  run.Bytes = memo.Bytes;
  return run;
}

double Median(std::vector<double> AValues) {
  AValues.erase(std::remove_if(AValues.begin(), AValues.end(), [](double v) { return std::isnan(v); }),
                AValues.end());
  if (AValues.empty()) return NAN;
  std::sort(AValues.begin(), AValues.end());
  const std::size_t n = AValues.size();
  return n % 2 ? AValues[n / 2] : (AValues[n / 2 - 1] + AValues[n / 2]) / 2;
}

template <typename F>
double MedianOf(const std::vector<TWindowRun>& ARuns, F AField) {
  std::vector<double> values;
  for (const TWindowRun& r : ARuns) values.push_back(AField(r));
  return Median(values);
}

void PrintWay(const char* AName, const std::vector<TWindowRun>& ARuns, double APlain) {
  const double seconds = MedianOf(ARuns, [](const TWindowRun& r) { return r.Seconds; });
  std::printf("  %-8s run %6.2f s = %5.2fx plain, longest unanswered %6.3f s, GUI CPU %6.2f s\n", AName,
              seconds, seconds / APlain,
              MedianOf(ARuns, [](const TWindowRun& r) { return r.LongestUnanswered; }),
              MedianOf(ARuns, [](const TWindowRun& r) { return r.GuiCpu; }));
  const double startAppends = MedianOf(ARuns, [](const TWindowRun& r) { return r.CostStart.Appends; }) * 1e3;
  const double startPumps = MedianOf(ARuns, [](const TWindowRun& r) { return r.CostStart.Pumps; }) * 1e3;
  std::printf("           memo per block: start %6.2f ms (appends %6.2f, pumps %6.2f)",
              startAppends + startPumps, startAppends, startPumps);
  const double lateAppends = MedianOf(ARuns, [](const TWindowRun& r) { return r.CostLate.Appends; }) * 1e3;
  const double latePumps = MedianOf(ARuns, [](const TWindowRun& r) { return r.CostLate.Pumps; }) * 1e3;
  if (!std::isnan(lateAppends))
    std::printf(", at 2 MB %6.2f ms (appends %6.2f, pumps %6.2f) = %4.2fx start", lateAppends + latePumps,
                lateAppends, latePumps, (lateAppends + latePumps) / (startAppends + startPumps));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  PrepareFace(argc, argv);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  std::shared_ptr<IProcessFacade> processes = CreatePlatformProcessFacade();
  std::printf("Tool output through the wizard's status memo, median of %d rounds\n", rounds);
  for (const int linesPerMs : {10, 0}) {
    std::printf(linesPerMs ? "\nAt gbak's pace (%d lines a millisecond)\n" : "\nAs fast as the child can\n",
                linesPerMs);
    for (const long lines : {10000L, 40000L}) {
      const std::vector<std::string> arguments = GbakLike(lines, linesPerMs);
      std::vector<double> plain;
      std::vector<TWindowRun> before, now;
      std::size_t plainBytes = 0;
      for (int r = 0; r < rounds; ++r) {
        // Taking turns, so that each way sees the machine in the same state.
        plain.push_back(ReadPlainly(ChildPath, arguments, plainBytes));
        if (r % 2 == 0) {
          before.push_back(RunThroughWindow(*processes, true, arguments));
          now.push_back(RunThroughWindow(*processes, false, arguments));
        } else {
          now.push_back(RunThroughWindow(*processes, false, arguments));
          before.push_back(RunThroughWindow(*processes, true, arguments));
        }
      }
      const double plainSeconds = Median(plain);
      std::printf("%ld lines, %zu bytes; plain pipe reader %.2f s\n", lines, plainBytes, plainSeconds);
      PrintWay("before", before, plainSeconds);
      PrintWay("now", now, plainSeconds);
      std::fflush(stdout);
    }
  }
  return 0;
}
