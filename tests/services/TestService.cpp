// A small Windows service for the tests: it starts and stops in a few steps, reporting the pending
// state with a rising check point at each, so the waits of the engine meet real pending states.
// Arguments: --name <service name> [--steps <n>] [--step-ms <ms>]

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::wstring gName;
int gSteps = 3;
DWORD gStepMs = 100;
SERVICE_STATUS_HANDLE gHandle = nullptr;
HANDLE gStopRequested = nullptr;

void Report(DWORD AState, DWORD ACheckPoint, DWORD AWaitHint) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = AState;
  status.dwControlsAccepted = AState == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  status.dwWin32ExitCode = NO_ERROR;
  status.dwCheckPoint = ACheckPoint;
  status.dwWaitHint = AWaitHint;
  SetServiceStatus(gHandle, &status);
}

DWORD WINAPI Handler(DWORD AControl, DWORD, LPVOID, LPVOID) {
  switch (AControl) {
    case SERVICE_CONTROL_STOP:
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
  Report(SERVICE_RUNNING, 0, 0);
  WaitForSingleObject(gStopRequested, 120000);
  for (int step = 2; step <= gSteps + 1; ++step) {
    Report(SERVICE_STOP_PENDING, static_cast<DWORD>(step), 2 * gStepMs);
    Sleep(gStepMs);
  }
  Report(SERVICE_STOPPED, 0, 0);
}

std::wstring Wide(const char* AText) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, AText, -1, nullptr, 0);
  std::wstring result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), L'\0');
  if (size > 1) MultiByteToWideChar(CP_UTF8, 0, AText, -1, result.data(), size);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--name") == 0) gName = Wide(argv[i + 1]);
    if (std::strcmp(argv[i], "--steps") == 0) gSteps = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--step-ms") == 0) gStepMs = static_cast<DWORD>(std::atoi(argv[i + 1]));
  }
  gStopRequested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SERVICE_TABLE_ENTRYW table[] = {{gName.data(), ServiceMain}, {nullptr, nullptr}};
  return StartServiceCtrlDispatcherW(table) ? 0 : 1;
}
