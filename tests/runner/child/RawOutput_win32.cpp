#include <windows.h>

#include "RawOutput.h"

void WriteRaw(const void* AData, std::size_t ASize) {
  const char* p = static_cast<const char*>(AData);
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  while (ASize > 0) {
    DWORD written = 0;
    if (!::WriteFile(out, p, static_cast<DWORD>(ASize), &written, nullptr) || written == 0) return;
    p += written;
    ASize -= written;
  }
}
