#pragma once
// Installs the test service executable under a name of the test's own in Wine's service database,
// and removes it again; a leftover of an earlier run under the same name is stopped and removed first.

#include <windows.h>

#include <string>

class TTestServiceInstall {
 public:
  explicit TTestServiceInstall(const std::string& AName, int ASteps = 3) : FName(Wide(AName)) {
    Remove();
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring exe = self;
    exe.erase(exe.find_last_of(L"\\/") + 1);
    exe += L"brantmoor_test_service.exe";
    const std::wstring command =
        L"\"" + exe + L"\" --name \"" + FName + L"\" --steps " + std::to_wstring(ASteps);
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) return;
    // A service still marked for deletion refuses a new one of its name for a moment.
    for (int attempt = 0; attempt < 50 && !FCreated; ++attempt) {
      SC_HANDLE service =
          CreateServiceW(manager, FName.c_str(), FName.c_str(), SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                         SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE, command.c_str(), nullptr, nullptr,
                         nullptr, nullptr, nullptr);
      FCreated = service != nullptr;
      if (service)
        CloseServiceHandle(service);
      else
        Sleep(100);
    }
    CloseServiceHandle(manager);
  }

  ~TTestServiceInstall() { Remove(); }
  TTestServiceInstall(const TTestServiceInstall&) = delete;
  TTestServiceInstall& operator=(const TTestServiceInstall&) = delete;

  bool Created() const { return FCreated; }

 private:
  static std::wstring Wide(const std::string& AText) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, AText.c_str(), -1, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size > 0 ? size - 1 : 0), L'\0');
    if (size > 1) MultiByteToWideChar(CP_UTF8, 0, AText.c_str(), -1, result.data(), size);
    return result;
  }

  // Stops the service if it runs (bounded), then deletes it.
  void Remove() {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) return;
    SC_HANDLE service = OpenServiceW(manager, FName.c_str(), SERVICE_ALL_ACCESS);
    if (service) {
      SERVICE_STATUS status{};
      ControlService(service, SERVICE_CONTROL_STOP, &status);
      for (int i = 0;
           i < 100 && QueryServiceStatus(service, &status) && status.dwCurrentState != SERVICE_STOPPED; ++i)
        Sleep(50);
      DeleteService(service);
      CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
  }

  std::wstring FName;
  bool FCreated = false;
};
