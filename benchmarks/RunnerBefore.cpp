#include "RunnerBefore.h"

#include "Processes.h"
#include "backup/EngineHost.h"
#include "backup/ToolRunner.h"
#include "platform/ProcessFacade.h"

void RunToolBefore(IProcessFacade& AProcesses, IStatusLines& AStatus, const std::function<void()>& APump,
                   const std::string& AToolPath, const std::string& AArguments) {
  TProcessHandle input = 0, readEnd = 0, writeEnd = 0;
  if (!AProcesses.OpenNullDevice(input)) return;
  if (!AProcesses.CreatePipe(readEnd, writeEnd)) {
    AProcesses.CloseHandle(input);
    return;
  }
  const std::string commandLine = AToolPath + " " + AArguments;
  AStatus.Add(commandLine);
  AStatus.Add("");
  TProcessInformation info;
  if (AProcesses.CreateChildProcess(commandLine, input, writeEnd, info)) {
    char raw[ToolOutputBlockSize + 1];
    while (true) {
      const TWaitResult wait = WaitForProcessOnly(AProcesses, info.Process, 100);
      std::uint32_t available = 0;
      if (AProcesses.PeekNamedPipe(readEnd, available) && available > 0) {
        while (true) {
          std::uint32_t bytesRead = 0;
          AProcesses.ReadFile(readEnd, raw, ToolOutputBlockSize, bytesRead);
          raw[bytesRead] = '\0';
          AStatus.Add(AProcesses.OemToUtf8(raw));
          if (bytesRead < ToolOutputBlockSize) break;
          available = 0;
          if (!AProcesses.PeekNamedPipe(readEnd, available) || available == 0) break;
        }
      }
      APump();
      if (wait != TWaitResult::TimedOut) break;
    }
    AProcesses.CloseHandle(info.Process);
    AProcesses.CloseHandle(info.Thread);
  }
  for (TProcessHandle h : {readEnd, writeEnd, input}) AProcesses.CloseHandle(h);
}
