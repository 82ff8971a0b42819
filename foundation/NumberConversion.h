#pragma once
// The two number readings the helpers rely on: whole-text conversion with a default, and the
// leading-number reading that reports where it stopped. Both skip leading blanks, take a sign and
// accept the hexadecimal forms "$1F", "x1F", "X1F", "0x1F" and "0X1F".

#include <cstdint>
#include <string>

// The text's number when the whole text (after leading blanks) is one 32-bit signed number, else ADefault.
std::int32_t StrToIntDef(const std::string& AText, std::int32_t ADefault);

struct TValResult {
  std::int32_t Value = 0;  // the number read before the first character that did not fit
  int Position = 0;        // 1-based position of that character; 0 when the whole text was read
};

// Reads a number from the start of the text. A minus sign is applied only when the whole text was read.
TValResult Val(const std::string& AText);
