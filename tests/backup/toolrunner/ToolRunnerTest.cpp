// The tool runner against real child processes, on both targets.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "RunnerTestSupport.h"
#include "platform/ProcessFacade.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::string Pattern(std::size_t ASize) {
  std::string s(ASize, '\0');
  for (std::size_t i = 0; i < ASize; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

class ToolRunnerTest : public ::testing::Test {
 protected:
  TToolRunResult Run(const std::string& AArguments, std::function<void()> APump = {}) {
    return RunBounded(*FProcesses, &FMemo, std::move(APump), QuotedChildPath(), AArguments);
  }
  std::string CommandLine(const std::string& AArguments) const {
    return QuotedChildPath() + " " + AArguments;
  }
  // The output entries, without the command line and the empty entry before them.
  std::vector<std::string> Output() const {
    return FMemo.Lines.size() < 2 ? std::vector<std::string>{}
                                  : std::vector<std::string>(FMemo.Lines.begin() + 2, FMemo.Lines.end());
  }

  std::shared_ptr<IProcessFacade> FProcesses = CreatePlatformProcessFacade();
  TMemo FMemo;
};

struct TOutputCase {
  const char* Name;
  std::string Arguments;
  std::vector<std::string> Entries;
  std::uint32_t ExitCode;
};

// Cases whose entries do not depend on when the runner looks: each child writes at most once, and no
// more than a pipe holds on either target.
TEST_F(ToolRunnerTest, MemoShowsCommandLineEmptyEntryAndOneEntryPerBlock) {
  const std::string p2500 = Pattern(2500);
  const std::vector<TOutputCase> cases = {
      {"no output", "silent", {}, 0},
      {"2500 bytes in one go", "bytes 2500", {p2500.substr(0, 2400), p2500.substr(2400)}, 0},
      {"exactly one block", "bytes 2400", {p2500.substr(0, 2400)}, 0},
      {"a zero byte ends its entry", "zero", {"before"}, 0},
      {"output just before the end", "late 300", {"last words"}, 0},
      {"non-zero exit code", "exit 3", {}, 3},
  };
  for (const TOutputCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FMemo.Lines.clear();
    const TToolRunResult result = Run(c.Arguments);
    EXPECT_TRUE(result.Started);
    EXPECT_EQ(result.ExitCode, c.ExitCode);
    ASSERT_GE(FMemo.Lines.size(), 2u);
    EXPECT_EQ(FMemo.Lines[0], CommandLine(c.Arguments));
    EXPECT_EQ(FMemo.Lines[1], "");
    EXPECT_THAT(Output(), ElementsAreArray(c.Entries));
  }
}

// Full blocks that empty the pipe: the runner must neither wait for more nor miss the child's end,
// whether the child ends at once or a while after its last write; and a burst far longer than the pipe
// holds arrives whole, also when it is an exact multiple of a block and the child ends right after it.
TEST_F(ToolRunnerTest, OutputOfWholeBlocksEndsTheRun) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"bytes 4800", 4800},     {"bytes 4800 300", 4800},     {"bytes 2400 300", 2400},
      {"bytes 240000", 240000}, {"bytes 240000 300", 240000}, {"bytes 241234", 241234},
  };
  for (const auto& [arguments, size] : cases) {
    SCOPED_TRACE(arguments);
    FMemo.Lines.clear();
    const TToolRunResult result = Run(arguments);
    EXPECT_TRUE(result.Started);
    std::string all;
    for (const std::string& entry : Output()) {
      EXPECT_FALSE(entry.empty());
      EXPECT_LE(entry.size(), 2400u);
      all += entry;
    }
    EXPECT_EQ(all, Pattern(size));
  }
}

// The wait for the child ends before its time once output is waiting, so that a child writing more than
// the pipe holds does not sit in its write for the rest of the cycle.
TEST_F(ToolRunnerTest, WaitEndsWhenOutputIsWaiting) {
  TProcessHandle input = 0, readEnd = 0, writeEnd = 0;
  ASSERT_TRUE(FProcesses->OpenNullDevice(input));
  ASSERT_TRUE(FProcesses->CreatePipe(readEnd, writeEnd));
  TProcessInformation info;
  ASSERT_TRUE(FProcesses->CreateChildProcess(CommandLine("bytes 100 4000"), input, writeEnd, info));
  std::uint32_t available = 0;
  for (int i = 0; i < 100 && available == 0; ++i)
    if (FProcesses->WaitForSingleObject(info.Process, 100) != TWaitResult::TimedOut ||
        !FProcesses->PeekNamedPipe(readEnd, available))
      break;
  ASSERT_EQ(available, 100u) << "the child's output never arrived";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FProcesses->WaitForSingleObject(info.Process, 3000), TWaitResult::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500))
      << "the wait ran its whole time although output was waiting";
  for (TProcessHandle h : {info.Process, info.Thread, readEnd, writeEnd, input}) FProcesses->CloseHandle(h);
}

TEST_F(ToolRunnerTest, LongRunningChildShowsOutputWhileItRunsAndPumpsMessages) {
  std::vector<std::size_t> memoSizeAtPump;
  const TToolRunResult result = Run("ticks 8 80", [&] { memoSizeAtPump.push_back(FMemo.Lines.size()); });
  EXPECT_TRUE(result.Started);
  std::string all;
  for (const std::string& entry : Output()) all += entry;
  std::string expected;
  for (int i = 0; i < 8; ++i) expected += "tick " + std::to_string(i) + "\n";
  EXPECT_EQ(all, expected);
  // About 560 ms of running: the pump runs every cycle, and output reached the memo before the end.
  EXPECT_GE(memoSizeAtPump.size(), 6u);
  const std::size_t finalSize = FMemo.Lines.size();
  EXPECT_TRUE(std::any_of(memoSizeAtPump.begin(), memoSizeAtPump.end(),
                          [&](std::size_t s) { return s > 2 && s < finalSize; }));
}

TEST_F(ToolRunnerTest, ChildThatCannotBeStartedLeavesTwoEntries) {
  const std::string tool = "\"no-such-tool-4711\"";
  const TToolRunResult result = RunBounded(*FProcesses, &FMemo, {}, tool, "-v -full");
  EXPECT_FALSE(result.Started);
  EXPECT_THAT(FMemo.Lines, ElementsAre(tool + " -v -full", ""));
}

// Console bytes as the target's console writes them: OEM 850 under Wine with the German locale, UTF-8 on
// Linux.
TEST_F(ToolRunnerTest, ConsoleTextIsConverted) {
  struct TCase {
    std::string Hex;
    std::string Expected;
  };
  const std::vector<TCase> cases =
      RUNNER_ON_WINDOWS
          ? std::vector<TCase>{{"849481", "äöü"}, {"8e999ae1", "ÄÖÜß"}, {"9b", "ø"}, {"4142", "AB"}}
          : std::vector<TCase>{{"c3a4c3b6c3bc", "äöü"},
                               {"41ff42",
                                "A\xEF\xBF\xBD"
                                "B"},
                               {"849481", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
                               {"c0af", "\xEF\xBF\xBD\xEF\xBF\xBD"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Hex);
    FMemo.Lines.clear();
    Run("hex " + c.Hex);
    EXPECT_THAT(Output(), ElementsAre(c.Expected));
  }
}

// The line in the memo is exactly what runs: the child reports the arguments it was given.
TEST_F(ToolRunnerTest, ChildGetsTheArgumentsTheMemoShows) {
  struct TCase {
    std::string Arguments;
    std::string Printed;
  };
  const std::vector<TCase> cases = {
      {"-v -full \"C:\\Daten\\my db.fdb\" -user SYSDBA -password plumbcart",
       "[-v]\n[-full]\n[C:\\Daten\\my db.fdb]\n[-user]\n[SYSDBA]\n[-password]\n[plumbcart]\n"},
      {"\" lead and trail \"", "[ lead and trail ]\n"},
      {"a\\\\\\\"b \"c\\\\\" d", "[a\\\"b]\n[c\\]\n[d]\n"},
      {"\"\" x", "[]\n[x]\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Arguments);
    FMemo.Lines.clear();
    Run("args " + c.Arguments);
    std::string all;
    for (const std::string& entry : Output()) all += entry;
    EXPECT_EQ(all, c.Printed);
  }
}

// gbak asks for the next volume's name on standard input when the disk is full. Its answer must be the end
// of the input at once: neither its own output nor a wait for ever.
TEST_F(ToolRunnerTest, ChildsStandardInputIsAtItsEndAtOnce) {
  const TToolRunResult result = Run("stdin");
  EXPECT_TRUE(result.Started);
  EXPECT_EQ(result.ExitCode, 0u);
  std::string all;
  for (const std::string& entry : Output()) all += entry;
  EXPECT_EQ(all, "stdin: 0 bytes, end of file\n");
}

// Passes every call to the real facade and records the handles and their closing; it fails the pipe on
// demand, which a real system does not do when asked.
class TRecordingFacade : public IProcessFacade {
 public:
  explicit TRecordingFacade(std::shared_ptr<IProcessFacade> AReal) : FReal(std::move(AReal)) {}
  bool OpenNullDevice(TProcessHandle& AHandle) override {
    if (FailNullDevice) return false;
    const bool ok = FReal->OpenNullDevice(AHandle);
    NullDevice = AHandle;
    return ok;
  }
  bool CreatePipe(TProcessHandle& AReadEnd, TProcessHandle& AWriteEnd) override {
    if (FailPipe) return false;
    const bool ok = FReal->CreatePipe(AReadEnd, AWriteEnd);
    ReadEnd = AReadEnd;
    WriteEnd = AWriteEnd;
    return ok;
  }
  bool CreateChildProcess(const std::string& ACommandLine, TProcessHandle AStdInput,
                          TProcessHandle AStdOutput, TProcessInformation& AInfo) override {
    ++ChildrenCreated;
    const bool ok = FReal->CreateChildProcess(ACommandLine, AStdInput, AStdOutput, AInfo);
    Info = AInfo;
    return ok;
  }
  TWaitResult WaitForSingleObject(TProcessHandle AProcess, std::uint32_t AMilliseconds) override {
    return FReal->WaitForSingleObject(AProcess, AMilliseconds);
  }
  bool PeekNamedPipe(TProcessHandle AReadEnd, std::uint32_t& ABytesAvailable) override {
    return FReal->PeekNamedPipe(AReadEnd, ABytesAvailable);
  }
  bool ReadFile(TProcessHandle AReadEnd, void* ABuffer, std::uint32_t ASize,
                std::uint32_t& ABytesRead) override {
    return FReal->ReadFile(AReadEnd, ABuffer, ASize, ABytesRead);
  }
  std::string OemToUtf8(const char* AText) override { return FReal->OemToUtf8(AText); }
  bool GetExitCodeProcess(TProcessHandle AProcess, std::uint32_t& AExitCode) override {
    if (FailExitCode) return false;
    return FReal->GetExitCodeProcess(AProcess, AExitCode);
  }
  bool CloseHandle(TProcessHandle AHandle) override {
    Closed.push_back(AHandle);
    return FReal->CloseHandle(AHandle);
  }

  bool FailNullDevice = false;
  bool FailPipe = false;
  bool FailExitCode = false;
  TProcessHandle NullDevice = 0, ReadEnd = 0, WriteEnd = 0;
  int ChildrenCreated = 0;
  TProcessInformation Info;
  std::vector<TProcessHandle> Closed;

 private:
  std::shared_ptr<IProcessFacade> FReal;
};

// Output as a child produces it faster than the memo takes it, which no real child does on demand: each
// cycle finds its pieces waiting at once, and a piece is read only when the pipe says bytes are waiting.
class TScriptedOutputFacade : public IProcessFacade {
 public:
  // ACycles cycles, each with APieces pieces of APieceSize bytes waiting.
  TScriptedOutputFacade(int ACycles, int APieces, std::uint32_t APieceSize)
      : FCycles(ACycles), FPieces(APieces), FPieceSize(APieceSize) {}
  bool OpenNullDevice(TProcessHandle& AHandle) override { return (AHandle = 1) != 0; }
  bool CreatePipe(TProcessHandle& AReadEnd, TProcessHandle& AWriteEnd) override {
    AReadEnd = 2;
    AWriteEnd = 3;
    return true;
  }
  bool CreateChildProcess(const std::string&, TProcessHandle, TProcessHandle,
                          TProcessInformation& AInfo) override {
    AInfo.Process = 4;
    AInfo.Thread = 5;
    return true;
  }
  TWaitResult WaitForSingleObject(TProcessHandle, std::uint32_t) override {
    if (FCyclesDone == FCycles) return TWaitResult::Signaled;
    ++FCyclesDone;
    FWaiting = static_cast<std::uint64_t>(FPieces) * FPieceSize;
    return TWaitResult::TimedOut;
  }
  bool PeekNamedPipe(TProcessHandle, std::uint32_t& ABytesAvailable) override {
    ABytesAvailable = static_cast<std::uint32_t>(std::min<std::uint64_t>(FWaiting, FPieceSize));
    return true;
  }
  bool ReadFile(TProcessHandle, void* ABuffer, std::uint32_t ASize, std::uint32_t& ABytesRead) override {
    if (FWaiting == 0) {
      ReadOnEmptyPipe = true;  // a real pipe would keep the runner waiting for ever
      return false;
    }
    ABytesRead = static_cast<std::uint32_t>(std::min<std::uint64_t>({FWaiting, FPieceSize, ASize}));
    std::memset(ABuffer, 'x', ABytesRead);
    FWaiting -= ABytesRead;
    return true;
  }
  std::string OemToUtf8(const char* AText) override { return AText; }
  bool GetExitCodeProcess(TProcessHandle, std::uint32_t& AExitCode) override { return (AExitCode = 0) == 0; }
  bool CloseHandle(TProcessHandle) override { return true; }

  bool ReadOnEmptyPipe = false;

 private:
  int FCycles, FPieces;
  std::uint32_t FPieceSize;
  int FCyclesDone = 0;
  std::uint64_t FWaiting = 0;
};

// A memo that takes AMilliseconds for each entry, as a long memo of a slow control does.
class TSlowMemo : public IStatusLines {
 public:
  explicit TSlowMemo(int AMilliseconds) : FMilliseconds(AMilliseconds) {}
  void Add(const std::string& AEntry) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(FMilliseconds));
    Lines.push_back(AEntry);
  }
  std::vector<std::string> Lines;

 private:
  int FMilliseconds;
};

// The window gets its messages between the blocks of a burst that keeps a cycle reading, and at the end
// of a cycle; but not more often than every ToolPumpInterval, however often output arrives (on Linux the
// wait ends at every arrival).
TEST_F(ToolRunnerTest, WindowIsPumpedDuringLongBurstsButNotAtEveryArrival) {
  struct TCase {
    const char* Name;
    int Cycles, Pieces;
    std::uint32_t PieceSize;
    int MillisecondsPerEntry;
  };
  const std::vector<TCase> cases = {
      {"one long burst into a slow memo", 1, 30, ToolOutputBlockSize, 10},
      {"one long burst into a fast memo", 1, 2000, ToolOutputBlockSize, 0},
      {"many small pieces, each in a cycle of its own", 300, 1, 54, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TScriptedOutputFacade facade(c.Cycles, c.Pieces, c.PieceSize);
    TSlowMemo memo(c.MillisecondsPerEntry);
    std::vector<std::size_t> entriesAtPump;
    const auto start = std::chrono::steady_clock::now();
    const TToolRunResult result = RunBounded(
        facade, &memo, [&] { entriesAtPump.push_back(memo.Lines.size()); }, "tool", "args");
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(result.Started);
    EXPECT_FALSE(facade.ReadOnEmptyPipe);
    const std::size_t outputEntries = static_cast<std::size_t>(c.Cycles) * static_cast<std::size_t>(c.Pieces);
    ASSERT_EQ(memo.Lines.size(), 2 + outputEntries) << "one entry per block";
    ASSERT_FALSE(entriesAtPump.empty());
    EXPECT_EQ(entriesAtPump.back(), memo.Lines.size()) << "the last cycle lets the window show the end";
    EXPECT_LE(entriesAtPump.size(), static_cast<std::size_t>(elapsed / ToolPumpInterval) + 1)
        << "pumped more often than every " << ToolPumpInterval.count() << " ms";
    if (c.MillisecondsPerEntry > 0) {
      // Entries that take their time: after a pump, the next comes once the interval has passed.
      const std::size_t most =
          static_cast<std::size_t>(ToolPumpInterval.count() / c.MillisecondsPerEntry) + 1;
      std::size_t before = 2;
      for (std::size_t atPump : entriesAtPump) {
        EXPECT_LE(atPump - before, most) << "entries without a pump in between";
        before = atPump;
      }
    }
  }
}

TEST_F(ToolRunnerTest, HandlesAreClosedInTheirOrderOnEveryPath) {
  {
    SCOPED_TRACE("normal end");
    TRecordingFacade recorder(FProcesses);
    RunBounded(recorder, &FMemo, {}, QuotedChildPath(), "silent");
    EXPECT_THAT(recorder.Closed, ElementsAre(recorder.Info.Process, recorder.Info.Thread, recorder.ReadEnd,
                                             recorder.WriteEnd, recorder.NullDevice));
  }
  {
    SCOPED_TRACE("child not started");
    TRecordingFacade recorder(FProcesses);
    RunBounded(recorder, &FMemo, {}, "\"no-such-tool-4711\"", "x");
    EXPECT_THAT(recorder.Closed, ElementsAre(recorder.ReadEnd, recorder.WriteEnd, recorder.NullDevice));
  }
  {
    SCOPED_TRACE("a failure leaves the message pump");
    TRecordingFacade recorder(FProcesses);
    EXPECT_THROW(
        RunBounded(
            recorder, &FMemo, [] { throw std::runtime_error("pump"); }, QuotedChildPath(), "ticks 3 50"),
        std::runtime_error);
    EXPECT_THAT(recorder.Closed, ElementsAre(recorder.Info.Process, recorder.Info.Thread, recorder.ReadEnd,
                                             recorder.WriteEnd, recorder.NullDevice));
  }
}

TEST_F(ToolRunnerTest, ExitCodeThatCannotBeReadIsNoSuccess) {
  TRecordingFacade recorder(FProcesses);
  recorder.FailExitCode = true;
  const TToolRunResult result = RunBounded(recorder, &FMemo, {}, QuotedChildPath(), "silent");
  EXPECT_TRUE(result.Started);
  EXPECT_NE(result.ExitCode, 0u);
}

TEST_F(ToolRunnerTest, PipeThatCannotBeCreatedWritesNothing) {
  TRecordingFacade recorder(FProcesses);
  recorder.FailPipe = true;
  const TToolRunResult result = RunBounded(recorder, &FMemo, {}, QuotedChildPath(), "silent");
  EXPECT_FALSE(result.Started);
  EXPECT_TRUE(FMemo.Lines.empty());
  EXPECT_THAT(recorder.Closed, ElementsAre(recorder.NullDevice));
}

// Without the null device the child would get no usable standard input: no child is started, and the
// caller learns that none ran.
TEST_F(ToolRunnerTest, NullDeviceThatCannotBeOpenedStartsNoChild) {
  TRecordingFacade recorder(FProcesses);
  recorder.FailNullDevice = true;
  const TToolRunResult result = RunBounded(recorder, &FMemo, {}, QuotedChildPath(), "silent");
  EXPECT_FALSE(result.Started);
  EXPECT_EQ(recorder.ChildrenCreated, 0);
  EXPECT_TRUE(FMemo.Lines.empty());
  EXPECT_TRUE(recorder.Closed.empty());
}

}  // namespace
