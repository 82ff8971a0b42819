// Linux: console output is UTF-8, taken as it is, every byte that belongs to no valid sequence one U+FFFD
// (as the system's ANSI text is read).

#include "ConsoleTextRule.h"
#include "platform/Utf16Convert.h"

std::string ExpectedConsoleText(IProcessFacade&, const std::string& AText) { return SanitizeUtf8(AText); }
