#pragma once
// File names of programs on the running platform.

#include <string>

// The file name of the program ABaseName: "gbak.exe" on Windows, "gbak" elsewhere.
std::string ExecutableFileName(const std::string& ABaseName);
