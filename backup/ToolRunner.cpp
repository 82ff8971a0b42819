#include "backup/ToolRunner.h"

#include <chrono>
#include <utility>

#include "platform/ProcessFacade.h"

namespace {

// Closes the handles of one run in their fixed order (process, thread, read end, write end, null device),
// also when a failure leaves the run; the child itself is left alone.
class THandleCloser {
 public:
  explicit THandleCloser(IProcessFacade& AProcesses) : FProcesses(AProcesses) {}
  ~THandleCloser() {
    for (TProcessHandle h : {Process, Thread, ReadEnd, WriteEnd, NullDevice})
      if (h != 0) FProcesses.CloseHandle(h);
  }
  THandleCloser(const THandleCloser&) = delete;
  THandleCloser& operator=(const THandleCloser&) = delete;

  TProcessHandle Process = 0;
  TProcessHandle Thread = 0;
  TProcessHandle ReadEnd = 0;
  TProcessHandle WriteEnd = 0;
  TProcessHandle NullDevice = 0;

 private:
  IProcessFacade& FProcesses;
};

// Lets the window handle its messages, but not more often than every ToolPumpInterval: the wait ends when
// output arrives (on Linux at every arrival), and a repaint per arrival would cost more than the output.
class TMessagePump {
 public:
  explicit TMessagePump(const std::function<void()>& AProcessMessages) : FProcessMessages(AProcessMessages) {}
  void WhenDue() {
    if (std::chrono::steady_clock::now() - FLast >= ToolPumpInterval) Now();
  }
  void Now() {
    if (FProcessMessages) FProcessMessages();
    FLast = std::chrono::steady_clock::now();
  }

 private:
  const std::function<void()>& FProcessMessages;
  std::chrono::steady_clock::time_point FLast = std::chrono::steady_clock::now();
};

}  // namespace

TToolRunner::TToolRunner(IProcessFacade& AProcesses, IStatusLines& AStatus,
                         std::function<void()> AProcessMessages)
    : FProcesses(AProcesses), FStatus(AStatus), FProcessMessages(std::move(AProcessMessages)) {}

TToolRunResult TToolRunner::Run(IStatusLines& AStatus, const std::string& AToolPath,
                                const std::string& AArguments) {
  TToolRunResult result;

  THandleCloser handles(FProcesses);
  // The child's standard input is at its end from the start. gbak asks for the next volume's name there
  // when the disk is full: given the pipe, it would take its own output as the answer or wait for ever,
  // and an orphaned child would keep a reader of its own output and never learn that nobody listens.
  if (!FProcesses.OpenNullDevice(handles.NullDevice)) {
    handles.NullDevice = 0;
    return result;
  }
  if (!FProcesses.CreatePipe(handles.ReadEnd, handles.WriteEnd)) {
    handles.ReadEnd = handles.WriteEnd = 0;
    return result;
  }

  const std::string commandLine = AToolPath + " " + AArguments;
  AStatus.Add(commandLine);
  AStatus.Add("");

  TProcessInformation info;
  if (!FProcesses.CreateChildProcess(commandLine, handles.NullDevice, handles.WriteEnd, info)) return result;
  handles.Process = info.Process;
  handles.Thread = info.Thread;
  result.Started = true;

  TMessagePump pump(FProcessMessages);
  char raw[ToolOutputBlockSize + 1];
  while (true) {
    const TWaitResult wait = FProcesses.WaitForSingleObject(handles.Process, 100);
    std::uint32_t available = 0;
    if (FProcesses.PeekNamedPipe(handles.ReadEnd, available) && available > 0) {
      while (true) {
        std::uint32_t bytesRead = 0;
        FProcesses.ReadFile(handles.ReadEnd, raw, ToolOutputBlockSize, bytesRead);
        raw[bytesRead] = '\0';
        AStatus.Add(FProcesses.OemToUtf8(raw));
        if (bytesRead < ToolOutputBlockSize) break;
        // We hold the write end ourselves, so a read on an empty pipe would never return: read a
        // further block only when the pipe says bytes are waiting.
        available = 0;
        if (!FProcesses.PeekNamedPipe(handles.ReadEnd, available) || available == 0) break;
        // A tool that refills the pipe while we append keeps the cycle reading: the window still
        // gets its messages between the blocks.
        pump.WhenDue();
      }
    }
    if (wait != TWaitResult::TimedOut) {
      pump.Now();
      break;
    }
    pump.WhenDue();
  }

  // An exit code that cannot be read is no success: report it as the largest code there is.
  std::uint32_t exitCode = 0;
  result.ExitCode = FProcesses.GetExitCodeProcess(handles.Process, exitCode) ? exitCode : 0xFFFFFFFFu;
  return result;
}

namespace {

// Passes every entry on to the memo, and the tool's output to an observer as well: the runner's first two
// entries are the command line and an empty entry, the rest is what the tool printed.
class TOutputTee : public IStatusLines {
 public:
  TOutputTee(IStatusLines& AMemo, const std::function<void(const std::string&)>& AOnOutput)
      : FMemo(AMemo), FOnOutput(AOnOutput) {}
  void Add(const std::string& AEntry) override {
    FMemo.Add(AEntry);
    if (++FEntries > 2) FOnOutput(AEntry);
  }

 private:
  IStatusLines& FMemo;
  const std::function<void(const std::string&)>& FOnOutput;
  int FEntries = 0;
};

}  // namespace

TToolRunResult TToolRunner::RunTool(const std::string& AToolPath, const std::string& AArguments,
                                    const std::function<void(const std::string&)>& AOnOutput) {
  if (!AOnOutput) return Run(FStatus, AToolPath, AArguments);
  TOutputTee tee(FStatus, AOnOutput);
  return Run(tee, AToolPath, AArguments);
}
