#pragma once
// Standard input and output as raw bytes (no text-mode translation, no buffering).

#include <cstddef>

// False when a write fails.
bool WriteRaw(const void* AData, std::size_t ASize);

// Reads at most ASize bytes from standard input: the count read, 0 at its end, -1 when the read fails.
long ReadRaw(void* AData, std::size_t ASize);
