#pragma once
// The lines of Firebird's alias file: "alias=database file", comments after "#".

#include <string>

#include "foundation/StringList.h"

// The aliases and database files of the file's bytes, one pair per line; empty lines and lines that
// begin with "#" or "[" give none. A file with a UTF-8 byte-order mark is UTF-8 throughout, any other
// is in the ANSI code page.
void ParseAliasFile(std::string AContent, TStringList& AAliases, TStringList& ADatabases);
