#pragma once
// File names compared as Windows compares them: two names that differ only in the case of their letters
// are one file there. The program's backup files must keep apart on the machine they are made for.

#include <string>

// True when the two names (UTF-8) are the same once each UTF-16 unit is upper-cased as Windows does it
// (ß stays ß, so "Straße" and "STRASSE" differ). Windows: an ordinal comparison of the UTF-16 texts that
// ignores case; Linux: the same table (platform/posix/WindowsCase.h).
bool SameFileName(const std::string& AFirst, const std::string& ASecond);
