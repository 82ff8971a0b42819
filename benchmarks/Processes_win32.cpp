#include <windows.h>

#include <chrono>

#include "Processes.h"
#include "platform/win32/Utf16Text.h"

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point AStart) {
  return std::chrono::duration<double>(TClock::now() - AStart).count();
}

// Starts the child hidden with its standard output and error on a fresh pipe; gives the read end, the
// process handle, or false.
bool Spawn(const std::string& AProgram, const std::vector<std::string>& AArguments, HANDLE& AReadEnd,
           HANDLE& AProcess) {
  SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE writeEnd = nullptr;
  if (!::CreatePipe(&AReadEnd, &writeEnd, &sa, 0)) return false;
  ::SetHandleInformation(AReadEnd, HANDLE_FLAG_INHERIT, 0);
  std::string commandLine = "\"" + AProgram + "\"";
  for (const std::string& a : AArguments) commandLine += " " + a;
  std::wstring text = WideFromUtf8(commandLine);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = writeEnd;
  si.hStdError = writeEnd;
  PROCESS_INFORMATION pi{};
  const BOOL started = ::CreateProcessW(nullptr, text.data(), nullptr, nullptr, TRUE, NORMAL_PRIORITY_CLASS,
                                        nullptr, nullptr, &si, &pi);
  ::CloseHandle(writeEnd);
  if (!started) {
    ::CloseHandle(AReadEnd);
    return false;
  }
  ::CloseHandle(pi.hThread);
  AProcess = pi.hProcess;
  return true;
}

}  // namespace

double ReadPlainly(const std::string& AProgram, const std::vector<std::string>& AArguments,
                   std::size_t& ABytes) {
  const TClock::time_point start = TClock::now();
  HANDLE readEnd = nullptr, process = nullptr;
  ABytes = 0;
  if (!Spawn(AProgram, AArguments, readEnd, process)) return Seconds(start);
  static char buffer[64 * 1024];
  DWORD n = 0;
  while (::ReadFile(readEnd, buffer, sizeof(buffer), &n, nullptr) && n > 0) ABytes += n;
  ::CloseHandle(readEnd);
  ::WaitForSingleObject(process, INFINITE);
  ::CloseHandle(process);
  return Seconds(start);
}

double SpawnAndWait(const std::string& AProgram, const std::vector<std::string>& AArguments, int ARuns) {
  const TClock::time_point start = TClock::now();
  for (int i = 0; i < ARuns; ++i) {
    HANDLE readEnd = nullptr, process = nullptr;
    if (!Spawn(AProgram, AArguments, readEnd, process)) continue;
    ::WaitForSingleObject(process, INFINITE);
    ::CloseHandle(process);
    ::CloseHandle(readEnd);
  }
  return Seconds(start);
}

double ThreadCpuSeconds() {
  FILETIME created, ended, kernel, user;
  if (!::GetThreadTimes(::GetCurrentThread(), &created, &ended, &kernel, &user)) return 0;
  auto seconds = [](const FILETIME& ATime) {
    return static_cast<double>((static_cast<unsigned long long>(ATime.dwHighDateTime) << 32) |
                               ATime.dwLowDateTime) *
           1e-7;
  };
  return seconds(kernel) + seconds(user);
}

TWaitResult WaitForProcessOnly(IProcessFacade&, TProcessHandle AProcess, std::uint32_t AMilliseconds) {
  switch (::WaitForSingleObject(reinterpret_cast<HANDLE>(AProcess), AMilliseconds)) {
    case WAIT_OBJECT_0:
      return TWaitResult::Signaled;
    case WAIT_TIMEOUT:
      return TWaitResult::TimedOut;
    default:
      return TWaitResult::Failed;
  }
}
