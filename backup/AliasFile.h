#pragma once
// The lines of Firebird's alias file: "alias=database file", comments after "#".

#include <string>
#include <vector>

#include "backup/Database.h"

// The databases of the file's bytes, one per line, in file order; empty lines and lines that begin with
// "#" or "[" give none. A file with a UTF-8 byte-order mark is UTF-8 throughout, any other is in the ANSI
// code page.
std::vector<TDatabase> ParseAliasFile(std::string AContent);
