#include "platform/ServiceControl.h"

#include <windows.h>

#include "platform/win32/Utf16Text.h"

namespace {

SC_HANDLE Native(TServiceHandle AHandle) { return reinterpret_cast<SC_HANDLE>(AHandle); }
TServiceHandle Opaque(SC_HANDLE AHandle) { return reinterpret_cast<TServiceHandle>(AHandle); }

// TServiceStatus and SERVICE_STATUS hold the same fields; one copy serves both directions.
template <typename TTarget, typename TSource>
void CopyStatus(const TSource& ASource, TTarget& ATarget) {
  ATarget.dwServiceType = ASource.dwServiceType;
  ATarget.dwCurrentState = ASource.dwCurrentState;
  ATarget.dwControlsAccepted = ASource.dwControlsAccepted;
  ATarget.dwWin32ExitCode = ASource.dwWin32ExitCode;
  ATarget.dwServiceSpecificExitCode = ASource.dwServiceSpecificExitCode;
  ATarget.dwCheckPoint = ASource.dwCheckPoint;
  ATarget.dwWaitHint = ASource.dwWaitHint;
}

class TWin32ServiceControl final : public IServiceControl {
 public:
  TServiceHandle OpenSCManagerW(const std::string& AMachineName, std::uint32_t ADesiredAccess) override {
    const std::wstring machine = WideFromUtf8(AMachineName);
    return Opaque(::OpenSCManagerW(machine.empty() ? nullptr : machine.c_str(), nullptr, ADesiredAccess));
  }

  TServiceHandle OpenServiceW(TServiceHandle AManager, const std::string& AServiceName,
                              std::uint32_t ADesiredAccess) override {
    const std::wstring name = WideFromUtf8(AServiceName);
    return Opaque(::OpenServiceW(Native(AManager), name.c_str(), ADesiredAccess));
  }

  bool ControlService(TServiceHandle AService, std::uint32_t AControl, TServiceStatus& AStatus) override {
    // The manager fills the record on some refusals too; start from what the caller holds.
    SERVICE_STATUS status{};
    CopyStatus(AStatus, status);
    const BOOL ok = ::ControlService(Native(AService), AControl, &status);
    CopyStatus(status, AStatus);
    return ok != FALSE;
  }

  bool StartServiceW(TServiceHandle AService) override {
    return ::StartServiceW(Native(AService), 0, nullptr) != FALSE;
  }

  bool QueryServiceStatus(TServiceHandle AService, TServiceStatus& AStatus) override {
    SERVICE_STATUS status{};
    CopyStatus(AStatus, status);
    const BOOL ok = ::QueryServiceStatus(Native(AService), &status);
    if (ok) CopyStatus(status, AStatus);
    return ok != FALSE;
  }

  bool CloseServiceHandle(TServiceHandle AHandle) override {
    return ::CloseServiceHandle(Native(AHandle)) != FALSE;
  }

  void Sleep(std::uint32_t AMilliseconds) override { ::Sleep(AMilliseconds); }
  std::uint64_t GetTickCount64() override { return ::GetTickCount64(); }
};

}  // namespace

std::shared_ptr<IServiceControl> CreatePlatformServiceControl() {
  return std::make_shared<TWin32ServiceControl>();
}
