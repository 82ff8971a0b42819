#include <unistd.h>

#include <cerrno>

#include "RawOutput.h"

bool WriteRaw(const void* AData, std::size_t ASize) {
  const char* p = static_cast<const char*>(AData);
  while (ASize > 0) {
    const ssize_t n = ::write(1, p, ASize);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    ASize -= static_cast<std::size_t>(n);
  }
  return true;
}

long ReadRaw(void* AData, std::size_t ASize) {
  ssize_t n;
  do {
    n = ::read(0, AData, ASize);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}
