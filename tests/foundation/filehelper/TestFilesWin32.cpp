// The Windows side of the test files: file attributes, a handle that shares nothing, the process number.
#include <windows.h>

#include <stdexcept>

#include "TestFiles.h"

void MakeHidden(const std::filesystem::path& APath, bool ASystem) {
  const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | (ASystem ? FILE_ATTRIBUTE_SYSTEM : 0);
  if (!SetFileAttributesW(APath.wstring().c_str(), attributes))
    throw std::runtime_error("cannot hide " + Utf8Path(APath));
}

TExclusiveOpen::TExclusiveOpen(const std::filesystem::path& APath) {
  HANDLE handle = CreateFileW(APath.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  FHandle = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

TExclusiveOpen::~TExclusiveOpen() {
  if (FHandle) CloseHandle(FHandle);
}

unsigned long ProcessNumber() { return GetCurrentProcessId(); }

std::string ExecutableSuffix() { return ".exe"; }
