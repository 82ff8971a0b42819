#include <windows.h>

#include "RawOutput.h"

bool WriteRaw(const void* AData, std::size_t ASize) {
  const char* p = static_cast<const char*>(AData);
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  while (ASize > 0) {
    DWORD written = 0;
    if (!::WriteFile(out, p, static_cast<DWORD>(ASize), &written, nullptr) || written == 0) return false;
    p += written;
    ASize -= written;
  }
  return true;
}

long ReadRaw(void* AData, std::size_t ASize) {
  DWORD read = 0;
  if (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), AData, static_cast<DWORD>(ASize), &read, nullptr))
    return static_cast<long>(read);
  // A pipe whose writers are all gone reports its end this way.
  return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
}
