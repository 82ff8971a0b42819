// A small Windows service for the tests: it starts and stops in a few steps, reporting the pending
// state with a rising check point at each, so the waits of the engine meet real pending states.
// Arguments: --name <service name> [--steps <n>] [--step-ms <ms>] [--log <file>] [--refuse-stop]
//   --log          appends "start|<name>" and "stop|<name>" to the file just before the service reports
//                  running or stopped, so the lines keep the order in which the services got there
//   --refuse-stop  the service accepts no stop request, as a hung server does; the user-defined control
//                  128 ends it (for the tests' clean-up)

#include <windows.h>
// after windows.h, which it builds on
#include <shellapi.h>

#include <string>

namespace {

std::wstring gName;
int gSteps = 3;
DWORD gStepMs = 100;
std::wstring gLog;
bool gRefuseStop = false;
SERVICE_STATUS_HANDLE gHandle = nullptr;
HANDLE gStopRequested = nullptr;
constexpr DWORD kEndControl = 128;

void Log(const char* AEvent) {
  if (gLog.empty()) return;
  HANDLE file = CreateFileW(gLog.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const int size = WideCharToMultiByte(CP_UTF8, 0, gName.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string line(AEvent);
  line += "|";
  std::string name(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, gName.c_str(), -1, name.data(), size, nullptr, nullptr);
  line += name + "\n";
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

void Report(DWORD AState, DWORD ACheckPoint, DWORD AWaitHint) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = AState;
  status.dwControlsAccepted = AState == SERVICE_RUNNING && !gRefuseStop ? SERVICE_ACCEPT_STOP : 0;
  status.dwWin32ExitCode = NO_ERROR;
  status.dwCheckPoint = ACheckPoint;
  status.dwWaitHint = AWaitHint;
  SetServiceStatus(gHandle, &status);
}

DWORD WINAPI Handler(DWORD AControl, DWORD, LPVOID, LPVOID) {
  switch (AControl) {
    case SERVICE_CONTROL_STOP:
    case kEndControl:
      Report(SERVICE_STOP_PENDING, 1, 2 * gStepMs);
      SetEvent(gStopRequested);
      return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

void WINAPI ServiceMain(DWORD, LPWSTR*) {
  gHandle = RegisterServiceCtrlHandlerExW(gName.c_str(), Handler, nullptr);
  if (!gHandle) return;
  for (int step = 1; step <= gSteps; ++step) {
    Report(SERVICE_START_PENDING, static_cast<DWORD>(step), 2 * gStepMs);
    Sleep(gStepMs);
  }
  Log("start");
  Report(SERVICE_RUNNING, 0, 0);
  // A service of an installation runs until it is stopped; a test service left behind ends by itself.
  WaitForSingleObject(gStopRequested, gLog.empty() ? 120000 : INFINITE);
  for (int step = 2; step <= gSteps + 1; ++step) {
    Report(SERVICE_STOP_PENDING, static_cast<DWORD>(step), 2 * gStepMs);
    Sleep(gStepMs);
  }
  Log("stop");
  Report(SERVICE_STOPPED, 0, 0);
}

}  // namespace

int main() {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return 1;
  for (int i = 1; i < argc; ++i) {
    const std::wstring option = argv[i];
    if (option == L"--refuse-stop") gRefuseStop = true;
    if (i + 1 >= argc) continue;
    if (option == L"--name")
      gName = argv[++i];
    else if (option == L"--steps")
      gSteps = _wtoi(argv[++i]);
    else if (option == L"--step-ms")
      gStepMs = static_cast<DWORD>(_wtoi(argv[++i]));
    else if (option == L"--log")
      gLog = argv[++i];
  }
  LocalFree(argv);
  gStopRequested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SERVICE_TABLE_ENTRYW table[] = {{gName.data(), ServiceMain}, {nullptr, nullptr}};
  return StartServiceCtrlDispatcherW(table) ? 0 : 1;
}
