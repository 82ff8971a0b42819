#include <unistd.h>

#include <cerrno>

#include "RawOutput.h"

void WriteRaw(const void* AData, std::size_t ASize) {
  const char* p = static_cast<const char*>(AData);
  while (ASize > 0) {
    const ssize_t n = ::write(1, p, ASize);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    ASize -= static_cast<std::size_t>(n);
  }
}
