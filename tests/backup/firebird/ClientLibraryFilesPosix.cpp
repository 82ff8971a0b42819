#include "ClientLibraryFiles.h"

std::string ExpectedClientLibraryName() { return "libfbclient.so"; }

std::string MissingFolder() { return "/nonexistent/brantmoor/"; }

std::string ForeignLibrary() { return "libm.so.6"; }
