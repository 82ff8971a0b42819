#pragma once
// The tool runner's algorithm over any process facade, memo sink and message pump; TBackupHelper::RunTool
// hands it the engine's own.

#include <chrono>
#include <functional>
#include <string>

#include "backup/UBackupHelper.h"

class IProcessFacade;

// Size of one block of console output, and so the most one memo entry of output can hold.
constexpr std::uint32_t ToolOutputBlockSize = 2400;

// While a tool runs, the window gets its messages at the end of a cycle and between the blocks of a long
// burst of output, but not more often than this.
constexpr std::chrono::milliseconds ToolPumpInterval{25};

TToolRunResult RunToolWith(IProcessFacade& AProcesses, IStatusLines* AStatus,
                           const std::function<void()>& AProcessMessages, const std::string& AToolPath,
                           const std::string& AArguments);
