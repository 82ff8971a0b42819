#pragma once
// What the benchmarks measure the tool runner against, on the target's own system calls: a child whose
// standard output and standard error go to a fresh pipe, read to its end by a plain loop.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ProcessFacade.h"

// Starts AProgram with AArguments, reads its output in 64 KiB pieces until the pipe ends, and waits for the
// child; gives the seconds it took and the bytes read.
double ReadPlainly(const std::string& AProgram, const std::vector<std::string>& AArguments,
                   std::size_t& ABytes);

// Starts the program ARuns times, one after the other, each time waiting for its end without reading
// its output; gives the seconds it took.
double SpawnAndWait(const std::string& AProgram, const std::vector<std::string>& AArguments, int ARuns);

// The process facade's wait as it was before it looked at the child's output: only the process handle, for
// the whole time.
TWaitResult WaitForProcessOnly(IProcessFacade& AProcesses, TProcessHandle AProcess,
                               std::uint32_t AMilliseconds);

// CPU time of the calling thread, user and system, in seconds.
double ThreadCpuSeconds();
