#pragma once
// Writes bytes to standard output unchanged (no text-mode translation, no buffering).

#include <cstddef>

void WriteRaw(const void* AData, std::size_t ASize);
