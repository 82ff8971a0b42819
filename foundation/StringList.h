#pragma once
// The string lists of the engine and the helpers: unsorted, duplicates and empty entries allowed.

#include <string>
#include <vector>

using TStringList = std::vector<std::string>;
