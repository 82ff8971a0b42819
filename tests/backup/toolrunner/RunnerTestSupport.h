#pragma once
// What the runner's tests share: the child program's command-line tool path, and a run that fails the
// test instead of hanging.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "RunnerChildPath.h"
#include "backup/ToolRunner.h"
#include "tests/support/Memo.h"

// The child's path as the maintenance steps hand over tool paths: in quotation marks.
inline std::string QuotedChildPath() { return std::string("\"") + RUNNER_CHILD_PATH + "\""; }

// Runs the tool on another thread; a runner that has not returned after a minute ends the test program.
inline TToolRunResult RunBounded(IProcessFacade& AProcesses, IStatusLines* AStatus,
                                 std::function<void()> APump, const std::string& AToolPath,
                                 const std::string& AArguments) {
  std::packaged_task<TToolRunResult()> task(
      [&] { return TToolRunner(AProcesses, *AStatus, APump).RunTool(AToolPath, AArguments); });
  std::future<TToolRunResult> result = task.get_future();
  std::thread worker(std::move(task));
  if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    std::fprintf(stderr, "the tool runner did not return within a minute: %s %s\n", AToolPath.c_str(),
                 AArguments.c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  worker.join();
  return result.get();
}
