// A console program whose behaviour the tool runner's tests and benchmark choose on its command line:
//   silent                  prints nothing
//   bytes N [MS]            N pattern bytes in one write, then waits MS milliseconds
//   zero                    "before", a zero byte, "after"
//   late MS                 waits MS milliseconds, prints "last words" and ends at once
//   ticks N MS              N lines "tick i", MS milliseconds apart
//   exit CODE               ends with CODE
//   hex XX...               the bytes written as hexadecimal pairs
//   args                    each argument after "args" between brackets, one per line
//   flood N                 N bytes in 64 KiB writes, as fast as it can
//   gbak N [PER_MS]         N lines like gbak's verbose output (54 bytes each), one write per line; a
//                           pause of 1 ms after every PER_MS lines (none when 0 or missing)
//   endless                 writes lines until a write fails, then ends with 0; still writing after 30 s:
//   ends
//                           with 1
//   stdin                   reads standard input to its end, then "stdin: N bytes, end of file" (or
//                           "read failed", exit 1); still reading after 5 s: "stdin: N bytes, no end", exit 1

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "RawOutput.h"

namespace {

void Write(const std::string& AText) { WriteRaw(AText.data(), AText.size()); }

void SleepMs(long AMilliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(AMilliseconds)); }

std::atomic<long> StdinBytes{0};

std::string Pattern(std::size_t ASize) {
  std::string s(ASize, '\0');
  for (std::size_t i = 0; i < ASize; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string mode = argv[1];
  auto number = [&](int AIndex, long ADefault) { return argc > AIndex ? std::atol(argv[AIndex]) : ADefault; };

  if (mode == "silent") return 0;
  if (mode == "bytes") {
    Write(Pattern(static_cast<std::size_t>(number(2, 0))));
    SleepMs(number(3, 0));
    return 0;
  }
  if (mode == "zero") {
    WriteRaw("before\0after", 12);
    return 0;
  }
  if (mode == "late") {
    SleepMs(number(2, 0));
    Write("last words");
    return 0;
  }
  if (mode == "ticks") {
    const long count = number(2, 1);
    for (long i = 0; i < count; ++i) {
      if (i > 0) SleepMs(number(3, 0));
      Write("tick " + std::to_string(i) + "\n");
    }
    return 0;
  }
  if (mode == "exit") return static_cast<int>(number(2, 0));
  if (mode == "hex") {
    std::string bytes;
    for (int i = 2; i < argc; ++i)
      for (std::size_t k = 0; k + 1 < std::strlen(argv[i]); k += 2)
        bytes += static_cast<char>(std::strtol(std::string(argv[i] + k, 2).c_str(), nullptr, 16));
    Write(bytes);
    return 0;
  }
  if (mode == "args") {
    std::string out;
    for (int i = 2; i < argc; ++i) out += std::string("[") + argv[i] + "]\n";
    Write(out);
    return 0;
  }
  if (mode == "flood") {
    const std::string chunk = Pattern(64 * 1024);
    long left = number(2, 0);
    while (left > 0) {
      const std::size_t n =
          left < static_cast<long>(chunk.size()) ? static_cast<std::size_t>(left) : chunk.size();
      WriteRaw(chunk.data(), n);
      left -= static_cast<long>(n);
    }
    return 0;
  }
  if (mode == "gbak") {
    const long count = number(2, 0);
    const long perMs = number(3, 0);
    char line[64];
    for (long i = 0; i < count; ++i) {
      const int n =
          std::snprintf(line, sizeof line, "gbak:    writing column SPALTE_%05ld for table T_%04ld\n",
                        i % 100000, i / 20 % 10000);
      if (!WriteRaw(line, static_cast<std::size_t>(n))) return 1;
      if (perMs > 0 && (i + 1) % perMs == 0) SleepMs(1);
    }
    return 0;
  }
  if (mode == "endless") {
    std::thread([] {
      SleepMs(30000);
      std::_Exit(1);
    }).detach();
    const std::string line = Pattern(79) + "\n";
    while (WriteRaw(line.data(), line.size())) {
    }
    return 0;
  }
  if (mode == "stdin") {
    // A standard input without an end keeps a reader waiting for ever: give up after five seconds.
    std::thread([] {
      SleepMs(5000);
      Write("stdin: " + std::to_string(StdinBytes.load()) + " bytes, no end\n");
      std::_Exit(1);
    }).detach();
    char buffer[4096];
    long n;
    while ((n = ReadRaw(buffer, sizeof buffer)) > 0) StdinBytes += n;
    Write("stdin: " + std::to_string(StdinBytes.load()) +
          (n == 0 ? " bytes, end of file\n" : " bytes, read failed\n"));
    return n == 0 ? 0 : 1;
  }
  return 2;
}
