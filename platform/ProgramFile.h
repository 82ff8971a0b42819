#pragma once
// The running program's own file, as GetModuleFileNameW reports it for the main module.

#include <string>

// Full path of the running program's file (UTF-8); empty when the system cannot tell.
std::string ProgramFilePath();
