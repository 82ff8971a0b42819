#pragma once
// Child processes whose console output comes back through an anonymous pipe, shaped after CreateFileW
// (of the null device), CreatePipe, CreateProcessW, WaitForSingleObject, PeekNamedPipe, ReadFile, OemToCharA,
// GetExitCodeProcess and CloseHandle (two names differ, as windows.h makes macros of CreateProcess and
// OemToChar). Handles are opaque numbers; 0 is never a valid handle.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using TProcessHandle = std::uintptr_t;

struct TProcessInformation {
  TProcessHandle Process = 0;
  TProcessHandle Thread = 0;
};

enum class TWaitResult {
  Signaled,  // the child has ended
  TimedOut,  // the child still runs (also: its output is waiting, before the time was up)
  Failed,
};

class IProcessFacade {
 public:
  virtual ~IProcessFacade() = default;

  // The null device, open for reading and inheritable: as a child's standard input it is at its end at
  // once, so a child that asks a question gets no answer instead of waiting for one.
  virtual bool OpenNullDevice(TProcessHandle& AHandle) = 0;

  // An anonymous pipe of the system's default size; both ends stay open until closed. No child inherits
  // the read end: a child whose reader has gone learns so at its next write.
  virtual bool CreatePipe(TProcessHandle& AReadEnd, TProcessHandle& AWriteEnd) = 0;

  // Starts ACommandLine hidden, without a shell, with AStdInput as its standard input and AStdOutput as
  // both its standard output and standard error; environment and current folder are the caller's.
  // False when the program cannot be started.
  virtual bool CreateChildProcess(const std::string& ACommandLine, TProcessHandle AStdInput,
                                  TProcessHandle AStdOutput, TProcessInformation& AInfo) = 0;

  // Waits at most AMilliseconds for the process to end; a child whose output pipe was made here ends the
  // wait sooner when its output is waiting (on Linux at its arrival, on Windows when the wait next looks).
  virtual TWaitResult WaitForSingleObject(TProcessHandle AProcess, std::uint32_t AMilliseconds) = 0;

  // The number of bytes waiting in the pipe, without taking any out for the caller: non-zero whenever
  // something is waiting (on Linux it may count less than the pipe holds, never zero then).
  virtual bool PeekNamedPipe(TProcessHandle AReadEnd, std::uint32_t& ABytesAvailable) = 0;

  // Reads at most ASize bytes; blocks while the pipe is empty. ABytesRead stays as it was on failure.
  virtual bool ReadFile(TProcessHandle AReadEnd, void* ABuffer, std::uint32_t ASize,
                        std::uint32_t& ABytesRead) = 0;

  // Console text (zero-terminated, in the console's code page) as UTF-8, up to its first zero byte.
  virtual std::string OemToUtf8(const char* AText) = 0;

  virtual bool GetExitCodeProcess(TProcessHandle AProcess, std::uint32_t& AExitCode) = 0;

  virtual bool CloseHandle(TProcessHandle AHandle) = 0;
};

// What GetExitCodeProcess answers while the process still runs.
constexpr std::uint32_t STILL_ACTIVE_EXIT_CODE = 259;

std::shared_ptr<IProcessFacade> CreatePlatformProcessFacade();
