#pragma once
// Texts compared without case as Windows compares them, for the stand-ins of what Windows compares so:
// registry key and value names (the hive files) and file names. Windows maps each UTF-16 unit through one
// upper-case table: Unicode's simple upper-case form where that form maps back to the letter (ı, ſ, µ, ς
// and the title-case digraphs stay as they are, ß stays ß), and nothing outside the basic plane.

#include <string>
#include <string_view>

// The text's UTF-16 units, each as that table maps it; an invalid UTF-8 byte is U+FFFD, as Windows
// stores it. Two texts are the same name when their results are equal.
std::u16string WindowsUpperCase(std::string_view AText);
