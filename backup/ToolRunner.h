#pragma once
// The tool runner: the engine's only way of running another program. Starts one command line as a
// hidden child whose standard output and standard error come back through a pipe, writes the command
// line and then the child's console output into the memo while it runs, lets the window handle its
// messages meanwhile, and returns when the child has ended.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "backup/EngineHost.h"

class IProcessFacade;

// Size of one block of console output, and so the most one memo entry of output can hold.
constexpr std::uint32_t ToolOutputBlockSize = 2400;

// While a tool runs, the window gets its messages at the end of a cycle and between the blocks of a long
// burst of output, but not more often than this.
constexpr std::chrono::milliseconds ToolPumpInterval{25};

// What one tool run did; the memo entries are the same whatever it says.
struct TToolRunResult {
  bool Started = false;        // the child process could be created
  std::uint32_t ExitCode = 0;  // valid only when Started
};

class TToolRunner {
 public:
  // AProcesses: the child processes; AStatus: the memo (not owned); AProcessMessages: lets the window
  // handle its waiting messages (empty: nothing to handle).
  TToolRunner(IProcessFacade& AProcesses, IStatusLines& AStatus, std::function<void()> AProcessMessages);

  // AToolPath: the executable, already in quotation marks; the command line is it, one blank and
  // AArguments. AOnOutput, when given, sees the tool's output as the memo gets it, block by block.
  TToolRunResult RunTool(const std::string& AToolPath, const std::string& AArguments,
                         const std::function<void(const std::string&)>& AOnOutput = {});

 private:
  TToolRunResult Run(IStatusLines& AStatus, const std::string& AToolPath, const std::string& AArguments);

  IProcessFacade& FProcesses;
  IStatusLines& FStatus;
  std::function<void()> FProcessMessages;
};
