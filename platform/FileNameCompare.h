#pragma once
// File names compared as Windows compares them: two names that differ only in the case of their letters
// are one file there. The program's backup files must keep apart on the machine they are made for.

#include <string>

// True when the two names (UTF-8) are the same after mapping every character to its simple upper-case
// form, over the whole Unicode range (ß stays ß, so "Straße" and "STRASSE" differ). Windows: an ordinal
// comparison of the UTF-16 texts that ignores case; Linux: the same mapping, code point by code point.
bool SameFileName(const std::string& AFirst, const std::string& ASecond);
