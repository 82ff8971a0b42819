#pragma once
// Where the running program's executable lies.

#include <string>

// Full path of the running executable (GetModuleFileNameW of the process; /proc/self/exe elsewhere);
// empty when it cannot be found.
std::string ExecutablePath();
