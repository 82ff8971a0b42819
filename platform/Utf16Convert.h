#pragma once
// UTF-8 <-> UTF-16 conversion for the facades, the version block reader and the build-time writer of
// version blocks (cmake/VersionBlockGen.cpp compiles this file too, so it calls no operating system).
// Invalid input becomes U+FFFD, so a broken text never stops a caller.

#include <string>
#include <string_view>

std::u16string Utf8ToUtf16(std::string_view AText);
std::string Utf16ToUtf8(std::u16string_view AText);
// The text with every byte that is not part of a valid UTF-8 sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view AText);
// The code points of a UTF-8 text, invalid bytes as U+FFFD one by one (as in Utf8ToUtf16).
std::u32string Utf8ToCodePoints(std::string_view AText);
