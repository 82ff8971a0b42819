#pragma once
// Tools that end at once with an exit code and the output a script gives for their arguments (the
// program first). The output waits in the pipe as a real pipe holds it: the runner takes it in blocks.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/CommandLineSplit.h"
#include "platform/ProcessFacade.h"

class TScriptedTools : public IProcessFacade {
 public:
  // nullopt: the tool cannot be started.
  std::function<std::optional<std::uint32_t>(const std::vector<std::string>&)> ExitCode;
  // What the tool prints; nothing when not given.
  std::function<std::string(const std::vector<std::string>&)> Output;

  bool OpenNullDevice(TProcessHandle& AHandle) override {
    AHandle = 5;
    return true;
  }
  bool CreatePipe(TProcessHandle& AReadEnd, TProcessHandle& AWriteEnd) override {
    AReadEnd = 1;
    AWriteEnd = 2;
    return true;
  }
  bool CreateChildProcess(const std::string& ACommandLine, TProcessHandle, TProcessHandle,
                          TProcessInformation& AInfo) override {
    const std::vector<std::string> arguments = SplitCommandLine(ACommandLine);
    const std::optional<std::uint32_t> code = ExitCode(arguments);
    if (!code) return false;
    FExitCode = *code;
    FPipe = Output ? Output(arguments) : std::string();
    AInfo.Process = 3;
    AInfo.Thread = 4;
    return true;
  }
  TWaitResult WaitForSingleObject(TProcessHandle, std::uint32_t) override { return TWaitResult::Signaled; }
  bool PeekNamedPipe(TProcessHandle, std::uint32_t& ABytesAvailable) override {
    ABytesAvailable = static_cast<std::uint32_t>(FPipe.size());
    return true;
  }
  bool ReadFile(TProcessHandle, void* ABuffer, std::uint32_t ASize, std::uint32_t& ABytesRead) override {
    if (FPipe.empty()) return false;  // the runner holds the write end: a read here would wait for ever
    ABytesRead = static_cast<std::uint32_t>(std::min<std::size_t>(ASize, FPipe.size()));
    std::memcpy(ABuffer, FPipe.data(), ABytesRead);
    FPipe.erase(0, ABytesRead);
    return true;
  }
  std::string OemToUtf8(const char* AText) override { return AText; }
  bool GetExitCodeProcess(TProcessHandle, std::uint32_t& AExitCode) override {
    AExitCode = FExitCode;
    return true;
  }
  bool CloseHandle(TProcessHandle) override { return true; }

 private:
  std::uint32_t FExitCode = 0;
  std::string FPipe;
};
