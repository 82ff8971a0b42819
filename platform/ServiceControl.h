#pragma once
// The service control manager as the engine sees it: the handful of advapi32 calls that stop, start
// and query one service, plus the pause between two queries. On Windows each method is the Win32 call
// of the same name; elsewhere LSB init scripts stand in for the services (see CreatePlatformServiceControl).

#include <cstdint>
#include <memory>
#include <string>

// Opaque handle of an opened manager or service; 0 is no handle.
using TServiceHandle = std::uintptr_t;

// The manager's SERVICE_STATUS, field for field.
struct TServiceStatus {
  std::uint32_t dwServiceType = 0;
  std::uint32_t dwCurrentState = 0;
  std::uint32_t dwControlsAccepted = 0;
  std::uint32_t dwWin32ExitCode = 0;
  std::uint32_t dwServiceSpecificExitCode = 0;
  std::uint32_t dwCheckPoint = 0;
  std::uint32_t dwWaitHint = 0;
};

// The Win32 numbers. Named apart from the <windows.h> macros, which would otherwise replace them.
namespace ServiceCodes {
// Access rights.
constexpr std::uint32_t kScManagerConnect = 0x0001;
constexpr std::uint32_t kServiceQueryStatus = 0x0004;
constexpr std::uint32_t kServiceStart = 0x0010;
constexpr std::uint32_t kServiceStop = 0x0020;
// Control codes.
constexpr std::uint32_t kControlStop = 1;
// Current states.
constexpr std::uint32_t kStopped = 1;
constexpr std::uint32_t kStartPending = 2;
constexpr std::uint32_t kStopPending = 3;
constexpr std::uint32_t kRunning = 4;
constexpr std::uint32_t kContinuePending = 5;
constexpr std::uint32_t kPausePending = 6;
constexpr std::uint32_t kPaused = 7;
// Service type and accepted controls as the stand-in reports them.
constexpr std::uint32_t kWin32OwnProcess = 0x10;
constexpr std::uint32_t kAcceptStop = 0x1;
// Exit codes.
constexpr std::uint32_t kErrorServiceSpecificError = 1066;
}  // namespace ServiceCodes

class IServiceControl {
 public:
  virtual ~IServiceControl() = default;

  // An empty machine name is the local machine. Texts are UTF-8.
  virtual TServiceHandle OpenSCManagerW(const std::string& AMachineName, std::uint32_t ADesiredAccess) = 0;
  virtual TServiceHandle OpenServiceW(TServiceHandle AManager, const std::string& AServiceName,
                                      std::uint32_t ADesiredAccess) = 0;
  // False when the manager refuses the control; a refused stop may still fill AStatus, as on Windows.
  virtual bool ControlService(TServiceHandle AService, std::uint32_t AControl, TServiceStatus& AStatus) = 0;
  // Starts without arguments; reports no status.
  virtual bool StartServiceW(TServiceHandle AService) = 0;
  virtual bool QueryServiceStatus(TServiceHandle AService, TServiceStatus& AStatus) = 0;
  virtual bool CloseServiceHandle(TServiceHandle AHandle) = 0;
  virtual void Sleep(std::uint32_t AMilliseconds) = 0;
  // GetTickCount64: milliseconds of a steady clock, for the overall bound of a wait.
  virtual std::uint64_t GetTickCount64() = 0;
};

// Windows: the service control manager itself. Elsewhere: the service named N is the executable
// init script N in the folder named by BRANTMOOR_INIT_DIR (read at each open), else /etc/init.d.
std::shared_ptr<IServiceControl> CreatePlatformServiceControl();
