#include "platform/InstanceGuard.h"

#include <windows.h>

#include "platform/win32/Utf16Text.h"

struct TInstanceGuard::THold {
  HANDLE Mutex = nullptr;
  ~THold() {
    ReleaseMutex(Mutex);
    CloseHandle(Mutex);
  }
};

TInstanceGuard::TInstanceGuard(const std::string& AName) : FName("Global\\" + AName) {
  // Not inheritable: the tools the program starts get no handle to it.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, WideFromUtf8(FName).c_str());
  if (!mutex) {
    // Made by another user's instance, whose mutex this account may not open: it runs.
    FAnotherInstanceRuns = GetLastError() == ERROR_ACCESS_DENIED;
    return;
  }
  // Owned by this thread until it gives it back or ends: a killed holder leaves it abandoned, and so free.
  const DWORD wait = WaitForSingleObject(mutex, 0);
  if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) {
    FHold = std::make_unique<THold>();
    FHold->Mutex = mutex;
    return;
  }
  FAnotherInstanceRuns = wait == WAIT_TIMEOUT;
  CloseHandle(mutex);
}

TInstanceGuard::~TInstanceGuard() = default;
