#pragma once
// Small fixtures shared by the engine's tests: a temporary folder, files, environment variables and a
// memo that keeps its lines.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "backup/EngineHost.h"

namespace testsupport {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "brantmoor-XXXXXX").string();
    FPath = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return FPath; }
  // The folder as the program writes folders: with its closing separator.
  std::string folder() const { return FPath.string() + "/"; }

 private:
  std::filesystem::path FPath;
};

inline void WriteFile(const std::filesystem::path& APath, const std::string& AContent) {
  std::filesystem::create_directories(APath.parent_path());
  std::ofstream(APath, std::ios::binary) << AContent;
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* AName, const std::string& AValue) : FName(AName) {
    if (const char* old = std::getenv(AName)) FOld = old;
    setenv(AName, AValue.c_str(), 1);
  }
  ~ScopedEnv() {
    if (FOld) {
      setenv(FName, FOld->c_str(), 1);
    } else {
      unsetenv(FName);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* FName;
  std::optional<std::string> FOld;
};

class MemoLines : public IStatusLines {
 public:
  void Add(const std::string& AEntry) override { lines.push_back(AEntry); }
  std::vector<std::string> lines;
};

// A registry export file as regedit writes it (UTF-8 here); AKeys holds "[key]" blocks.
inline std::string HiveFile(const std::string& ABody) { return "Windows Registry Editor Version 5.00\r\n\r\n" + ABody; }

}  // namespace testsupport
