// Windows: the OEM and the ANSI code page of a German or English system hold one byte per character,
// so the text converts byte by byte: the whole gives what its bytes give one at a time, and a byte
// below 0x80 stays itself.

#include <windows.h>

#include "ConsoleTextRule.h"
#include "FuzzCheck.h"
#include "platform/ProcessFacade.h"

namespace {

bool SingleByte(UINT ACodePage) {
  CPINFO info;
  return GetCPInfo(ACodePage, &info) && info.MaxCharSize == 1;
}

}  // namespace

std::string ExpectedConsoleText(IProcessFacade& AProcesses, const std::string& AText) {
  FUZZ_CHECK(SingleByte(CP_OEMCP) && SingleByte(CP_ACP));
  std::string expected;
  for (char byte : AText) {
    const char single[2] = {byte, '\0'};
    const std::string converted = AProcesses.OemToUtf8(single);
    FUZZ_CHECK(!converted.empty());
    if (static_cast<unsigned char>(byte) < 0x80) FUZZ_CHECK(converted == std::string(1, byte));
    expected += converted;
  }
  return expected;
}
