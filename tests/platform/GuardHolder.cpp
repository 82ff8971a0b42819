// A program that takes an instance guard the way the wizard does, for the guard's tests:
//   guard_holder <name> <stop file>          takes the guard named <name> and says "held", then holds it
//                                            until <stop file> exists; says "another" and ends when
//                                            another process holds it
//   guard_holder <name> <stop file> spawn    takes it as above, starts a child of its own (as the tool
//                                            runner starts gfix and gbak) that waits for <stop file>,
//                                            and ends at once
//   guard_holder <stop file>                 waits for <stop file>, without any guard
// Exit code 0; 2 for a wrong call or a child that cannot be started. Waits 60 s at most.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/FileSystem.h"
#include "platform/InstanceGuard.h"
#include "platform/ProcessFacade.h"
#include "platform/ProgramFile.h"

namespace {

void Say(const char* ALine) {
  std::printf("%s\n", ALine);
  std::fflush(stdout);
}

void WaitFor(const std::string& AStopFile) {
  for (int i = 0; i < 3000 && !FileExistsAt(AStopFile); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

bool StartWaitingChild(const std::string& AStopFile) {
  std::shared_ptr<IProcessFacade> processes = CreatePlatformProcessFacade();
  TProcessHandle input = 0, readEnd = 0, writeEnd = 0;
  TProcessInformation child;
  const bool started = processes->OpenNullDevice(input) && processes->CreatePipe(readEnd, writeEnd) &&
                       processes->CreateChildProcess("\"" + ProgramFilePath() + "\" \"" + AStopFile + "\"",
                                                     input, writeEnd, child);
  // The child is left running: it outlives this program.
  return started;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    WaitFor(argv[1]);
    return 0;
  }
  if (argc < 3) return 2;
  const TInstanceGuard guard(argv[1]);
  if (guard.AnotherInstanceRuns()) {
    Say("another");
    return 0;
  }
  if (argc > 3) {
    if (!StartWaitingChild(argv[2])) return 2;
    Say("held");
    return 0;
  }
  Say("held");
  WaitFor(argv[2]);
  return 0;
}
