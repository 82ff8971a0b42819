// Windows: the prefix's own registry and service manager (tests that use the installation take a
// lock on them), no Firebird client in the installation.
#include <windows.h>

#include "Installation.h"

namespace installation_target {

TRegistryFactory UsePrivateSystem(const std::string&) { return nullptr; }

void ShareRegistry(const std::string&) {}

void AddFirebird(const std::string&, const std::string&) {}

int PortWithoutServer() { return 3051; }  // never dialled: the client library is missing

std::shared_ptr<void> HoldUnreadable(const std::string& AFile) {
  // Opened sharing nothing: the file stays, every other open fails.
  HANDLE handle = CreateFileW(TTestInstallation::PathOf(AFile).wstring().c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::shared_ptr<void>(handle, [](void* AHandle) { CloseHandle(AHandle); });
}

}  // namespace installation_target
