// The tools' console output as the runner converts it (the target's own IProcessFacade::OemToUtf8):
// whatever bytes a tool prints, the text ends at the first zero byte and becomes valid UTF-8 without a
// zero byte, by the target's rule (ConsoleTextRule.h).
//
// Input: the bytes of one block of console output, zero bytes and all.

#include <memory>
#include <string>

#include "ConsoleTextRule.h"
#include "FuzzCheck.h"
#include "platform/ProcessFacade.h"
#include "platform/Utf16Convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  static const std::shared_ptr<IProcessFacade> processes = CreatePlatformProcessFacade();
  // As the runner hands a block over: the bytes read, then a zero byte.
  const std::string block(reinterpret_cast<const char*>(AData), ASize);
  const std::string text = block.substr(0, block.find('\0'));

  const std::string converted = processes->OemToUtf8(block.c_str());
  FUZZ_CHECK(converted.find('\0') == std::string::npos);
  FUZZ_CHECK(SanitizeUtf8(converted) == converted);
  FUZZ_CHECK(converted == ExpectedConsoleText(*processes, text));
  return 0;
}
