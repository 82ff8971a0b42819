#include "platform/Executables.h"

std::string ExecutableFileName(const std::string& ABaseName) { return ABaseName; }
