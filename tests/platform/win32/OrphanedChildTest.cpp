// Windows only: a child inherits every inheritable handle of its parent, not only its standard handles.
// When the program is killed while a tool writes, the tool must find the pipe without a reader, not hold
// a reader of its own and wait in its write for ever. (On Linux the whole run's case with gbak shows it.)

#include <gtest/gtest.h>

#include <memory>

#include "platform/ProcessFacade.h"
#include "tests/backup/toolrunner/RunnerTestSupport.h"

namespace {

TEST(ProcessFacadeOnWindows, ChildWhoseReaderIsGoneEndsAtItsNextWrite) {
  const std::shared_ptr<IProcessFacade> processes = CreatePlatformProcessFacade();
  TProcessHandle nullDevice = 0, readEnd = 0, writeEnd = 0;
  ASSERT_TRUE(processes->OpenNullDevice(nullDevice));
  ASSERT_TRUE(processes->CreatePipe(readEnd, writeEnd));
  TProcessInformation info;
  ASSERT_TRUE(processes->CreateChildProcess(QuotedChildPath() + " endless", nullDevice, writeEnd, info));
  // Our handles go as a killed program's go; the child writes on.
  for (const TProcessHandle h : {readEnd, writeEnd, nullDevice}) processes->CloseHandle(h);

  // The child ends with 0 at its first failed write, with 1 when it could still write after 30 s.
  EXPECT_EQ(processes->WaitForSingleObject(info.Process, 40000), TWaitResult::Signaled);
  std::uint32_t exitCode = STILL_ACTIVE_EXIT_CODE;
  EXPECT_TRUE(processes->GetExitCodeProcess(info.Process, exitCode));
  EXPECT_EQ(exitCode, 0u);
  processes->CloseHandle(info.Process);
  processes->CloseHandle(info.Thread);
}

}  // namespace
