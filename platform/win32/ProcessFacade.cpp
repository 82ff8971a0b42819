// Child processes on Windows: the Win32 calls themselves.

#include "platform/ProcessFacade.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/win32/Utf16Text.h"

namespace {

HANDLE AsHandle(TProcessHandle AHandle) { return reinterpret_cast<HANDLE>(AHandle); }
TProcessHandle AsId(HANDLE AHandle) { return reinterpret_cast<TProcessHandle>(AHandle); }

// Inheritable handles, no security descriptor: for the null device, the pipe and the child's process and
// thread.
SECURITY_ATTRIBUTES InheritableAttributes() {
  SECURITY_ATTRIBUTES sa;
  std::memset(&sa, 0, sizeof(sa));
  sa.nLength = sizeof(sa);
  sa.lpSecurityDescriptor = nullptr;
  sa.bInheritHandle = TRUE;
  return sa;
}

// How often a wait looks whether the child's output is waiting.
constexpr DWORD kOutputPollMilliseconds = 10;

class TWin32ProcessFacade final : public IProcessFacade {
 public:
  bool OpenNullDevice(TProcessHandle& AHandle) override {
    SECURITY_ATTRIBUTES sa = InheritableAttributes();
    HANDLE device = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (device == INVALID_HANDLE_VALUE) return false;
    AHandle = AsId(device);
    return true;
  }

  bool CreatePipe(TProcessHandle& AReadEnd, TProcessHandle& AWriteEnd) override {
    SECURITY_ATTRIBUTES sa = InheritableAttributes();
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &sa, 0)) return false;
    // Only the write end goes to a child. A child holding a read end of its own would, once we are gone,
    // wait in its writes for ever instead of learning that nobody reads.
    if (!::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0)) {
      ::CloseHandle(readEnd);
      ::CloseHandle(writeEnd);
      return false;
    }
    AReadEnd = AsId(readEnd);
    AWriteEnd = AsId(writeEnd);
    std::lock_guard<std::mutex> lock(FMutex);
    FReadEndOf[AWriteEnd] = AReadEnd;
    return true;
  }

  bool CreateChildProcess(const std::string& ACommandLine, TProcessHandle AStdInput,
                          TProcessHandle AStdOutput, TProcessInformation& AInfo) override {
    SECURITY_ATTRIBUTES sa = InheritableAttributes();
    STARTUPINFOW si;
    std::memset(&si, 0, sizeof(si));
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    si.hStdInput = AsHandle(AStdInput);
    si.hStdOutput = AsHandle(AStdOutput);
    si.hStdError = AsHandle(AStdOutput);
    PROCESS_INFORMATION pi;
    std::memset(&pi, 0, sizeof(pi));
    // CreateProcessW may write into the command line: it gets a buffer of its own.
    std::wstring text = WideFromUtf8(ACommandLine);
    std::vector<wchar_t> commandLine(text.begin(), text.end());
    commandLine.push_back(L'\0');
    if (!::CreateProcessW(nullptr, commandLine.data(), &sa, &sa, TRUE, NORMAL_PRIORITY_CLASS, nullptr,
                          nullptr, &si, &pi))
      return false;
    AInfo.Process = AsId(pi.hProcess);
    AInfo.Thread = AsId(pi.hThread);
    std::lock_guard<std::mutex> lock(FMutex);
    const auto readEnd = FReadEndOf.find(AStdOutput);
    if (readEnd != FReadEndOf.end()) FOutputOf[AInfo.Process] = readEnd->second;
    return true;
  }

  // Like the wait on Linux, it ends before the time is up once the child's output is waiting: a process
  // handle does not tell when output arrives, so the pipe is looked at every kOutputPollMilliseconds.
  // Otherwise a child writing faster than the pipe holds would wait in its write for most of every cycle.
  TWaitResult WaitForSingleObject(TProcessHandle AProcess, std::uint32_t AMilliseconds) override {
    const TProcessHandle output = OutputOf(AProcess);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(AMilliseconds);
    DWORD slice = 0;
    while (true) {
      switch (::WaitForSingleObject(AsHandle(AProcess), slice)) {
        case WAIT_OBJECT_0:
          return TWaitResult::Signaled;
        case WAIT_TIMEOUT:
          break;
        default:
          return TWaitResult::Failed;
      }
      DWORD available = 0;
      if (output != 0 && ::PeekNamedPipe(AsHandle(output), nullptr, 0, nullptr, &available, nullptr) &&
          available > 0)
        return TWaitResult::TimedOut;
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return TWaitResult::TimedOut;
      slice = output != 0 ? std::min<DWORD>(kOutputPollMilliseconds, static_cast<DWORD>(left.count()))
                          : static_cast<DWORD>(left.count());
    }
  }

  bool PeekNamedPipe(TProcessHandle AReadEnd, std::uint32_t& ABytesAvailable) override {
    DWORD available = 0;
    if (!::PeekNamedPipe(AsHandle(AReadEnd), nullptr, 0, nullptr, &available, nullptr)) return false;
    ABytesAvailable = available;
    return true;
  }

  bool ReadFile(TProcessHandle AReadEnd, void* ABuffer, std::uint32_t ASize,
                std::uint32_t& ABytesRead) override {
    DWORD read = 0;
    if (!::ReadFile(AsHandle(AReadEnd), ABuffer, ASize, &read, nullptr)) return false;
    ABytesRead = read;
    return true;
  }

  // OEM code page to ANSI code page as the console tools expect, then ANSI to UTF-8.
  std::string OemToUtf8(const char* AText) override {
    std::vector<char> ansi(std::strlen(AText) + 1, '\0');
    ::OemToCharA(AText, ansi.data());
    return AnsiToUtf8(ansi.data());
  }

  bool GetExitCodeProcess(TProcessHandle AProcess, std::uint32_t& AExitCode) override {
    DWORD code = 0;
    if (!::GetExitCodeProcess(AsHandle(AProcess), &code)) return false;
    AExitCode = code;
    return true;
  }

  bool CloseHandle(TProcessHandle AHandle) override {
    {
      // Windows gives a closed handle's number to the next object: forget what it was.
      std::lock_guard<std::mutex> lock(FMutex);
      FReadEndOf.erase(AHandle);
      FOutputOf.erase(AHandle);
      for (auto* links : {&FReadEndOf, &FOutputOf})
        for (auto it = links->begin(); it != links->end();)
          it = it->second == AHandle ? links->erase(it) : std::next(it);
    }
    return ::CloseHandle(AsHandle(AHandle)) != FALSE;
  }

 private:
  TProcessHandle OutputOf(TProcessHandle AProcess) {
    std::lock_guard<std::mutex> lock(FMutex);
    const auto it = FOutputOf.find(AProcess);
    return it == FOutputOf.end() ? 0 : it->second;
  }

  std::mutex FMutex;
  std::map<TProcessHandle, TProcessHandle> FReadEndOf;  // write end of a pipe -> its read end
  std::map<TProcessHandle, TProcessHandle> FOutputOf;   // child process -> read end of its output
};

}  // namespace

std::shared_ptr<IProcessFacade> CreatePlatformProcessFacade() {
  return std::make_shared<TWin32ProcessFacade>();
}
