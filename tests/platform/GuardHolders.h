#pragma once
// The guard holder run from a test, and a fixture that gives each test guards of its own: a name
// nothing else uses, a lock folder of its own (Linux), and the stop file that ends the holders.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "platform/Paths.h"
#include "platform/ProcessFacade.h"

inline std::string HolderPath() {
  std::string path = GUARD_HOLDER_PATH;
  for (char& c : path)
    if (c == '/') c = PathDelim();
  return path;
}

// One run of the guard holder, its output read through a pipe.
class THolder {
 public:
  // ARunner: a program that runs the holder (another user's rights), or nothing.
  explicit THolder(const std::string& AArguments, const std::string& ARunner = "")
      : FProcesses(CreatePlatformProcessFacade()) {
    TProcessHandle input = 0;
    TProcessHandle writeEnd = 0;
    const bool started = FProcesses->OpenNullDevice(input) && FProcesses->CreatePipe(FReadEnd, writeEnd) &&
                         FProcesses->CreateChildProcess(ARunner + "\"" + HolderPath() + "\" " + AArguments,
                                                        input, writeEnd, FInfo);
    for (TProcessHandle handle : {input, writeEnd})
      if (handle) FProcesses->CloseHandle(handle);
    EXPECT_TRUE(started) << HolderPath();
  }
  ~THolder() {
    Ended();
    for (TProcessHandle handle : {FReadEnd, FInfo.Process, FInfo.Thread})
      if (handle) FProcesses->CloseHandle(handle);
  }
  THolder(const THolder&) = delete;
  THolder& operator=(const THolder&) = delete;

  // What it said first: "held" or "another".
  std::string FirstLine() {
    std::string line;
    char c = 0;
    std::uint32_t read = 0;
    while (FInfo.Process && FProcesses->ReadFile(FReadEnd, &c, 1, read) && read == 1 && c != '\n') {
      if (c != '\r') line += c;
      read = 0;
    }
    return line;
  }

  // Waits a minute at most; whether it ended with exit code 0.
  bool Ended() {
    for (int i = 0; i < 600 && FInfo.Process; ++i) {
      if (FProcesses->WaitForSingleObject(FInfo.Process, 100) != TWaitResult::Signaled) continue;
      std::uint32_t code = STILL_ACTIVE_EXIT_CODE;
      return FProcesses->GetExitCodeProcess(FInfo.Process, code) && code == 0;
    }
    return false;
  }

 private:
  std::shared_ptr<IProcessFacade> FProcesses;
  TProcessHandle FReadEnd = 0;
  TProcessInformation FInfo;
};

class InstanceGuardTest : public ::testing::Test {
 protected:
  InstanceGuardTest() {
    const std::string tag = std::to_string(std::random_device()());
    FFolder = std::filesystem::temp_directory_path() / ("brantmoor-guard-" + tag);
    std::filesystem::create_directories(FFolder);
    // Linux: the lock files of these guards in a folder of the test's own; the holders inherit it.
    static std::string lockFolder;
    lockFolder = "BRANTMOOR_LOCK_DIR=" + FFolder.string();
    putenv(lockFolder.data());
    Name = "BrantmoorGuardTest" + tag;
    StopFile = (FFolder / "stop").string();
  }
  ~InstanceGuardTest() override {
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }

  // Every holder that waits ends now.
  void Stop() const { std::ofstream(StopFile) << "stop"; }
  // The holder's arguments: take this test's guard, hold it until the stop file exists.
  std::string Holding() const { return Name + " \"" + StopFile + "\""; }

  std::string Name;
  std::string StopFile;

 private:
  std::filesystem::path FFolder;
};
