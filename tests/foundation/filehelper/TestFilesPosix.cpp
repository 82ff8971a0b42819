// The Linux side of the test files: a leading dot hides a file, and no open shuts others out.
#include <unistd.h>

#include "TestFiles.h"

void MakeHidden(const std::filesystem::path&, bool) {}

TExclusiveOpen::TExclusiveOpen(const std::filesystem::path&) {}

TExclusiveOpen::~TExclusiveOpen() = default;

unsigned long ProcessNumber() { return static_cast<unsigned long>(getpid()); }

std::string ExecutableSuffix() { return ""; }
