#pragma once
// Conversions between the program's UTF-8 text and the system's 8-bit code pages.

#include <string>
#include <string_view>

// Text in the system's ANSI code page (Windows) to UTF-8; on Linux the bytes are UTF-8 already and
// invalid sequences become U+FFFD.
std::string AnsiToUtf8(std::string_view AText);
