#pragma once
// Library files for the client layer's unit cases; one source per target, chosen by the build.

#include <string>

// The client library's file name as this target's installation holds it.
std::string ExpectedClientLibraryName();
// A rooted folder, with its final separator, that no machine has.
std::string MissingFolder();
// A library every machine of the target has and that is no Firebird client.
std::string ForeignLibrary();
