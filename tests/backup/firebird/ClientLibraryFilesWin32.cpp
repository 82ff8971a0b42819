#include "ClientLibraryFiles.h"

std::string ExpectedClientLibraryName() { return "fbclient.dll"; }

std::string MissingFolder() { return "C:\\Brantmoor-fehlt\\"; }

std::string ForeignLibrary() { return "kernel32.dll"; }
