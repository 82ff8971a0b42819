#pragma once
// Real files for the file helper tests: a fresh folder per test, written and read byte for byte.

#include <filesystem>
#include <string>

// UTF-8 text of a path, with the platform's separators.
std::string Utf8Path(const std::filesystem::path& APath);

// A new, empty folder below the system's temporary folder; removed with everything in it.
class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return FPath; }
  // The folder as UTF-8 text, without its final separator.
  std::string Text() const { return Utf8Path(FPath); }
  // Full UTF-8 path of a name in the folder.
  std::string File(const std::string& AName) const;

 private:
  std::filesystem::path FPath;
};

void WriteBytes(const std::filesystem::path& APath, const std::string& ABytes);
std::string ReadBytes(const std::filesystem::path& APath);
std::filesystem::path PathFromUtf8(const std::string& AText);

// Marks a file hidden, and with ASystem a system file too (Windows attributes). On Linux a leading dot
// hides a file and nothing is to be done.
void MakeHidden(const std::filesystem::path& APath, bool ASystem);

// Holds a file open without sharing it (Windows), so no other handle can open it.
class TExclusiveOpen {
 public:
  explicit TExclusiveOpen(const std::filesystem::path& APath);
  ~TExclusiveOpen();
  bool IsOpen() const { return FHandle != nullptr; }

 private:
  void* FHandle = nullptr;
};

// Process number, for names no other test run uses.
unsigned long ProcessNumber();

// What the build appends to a program's name: ".exe" on Windows, nothing elsewhere.
std::string ExecutableSuffix();

// Changes the current folder for the lifetime of the object.
class TCurrentFolder {
 public:
  explicit TCurrentFolder(const std::filesystem::path& APath);
  ~TCurrentFolder();

 private:
  std::filesystem::path FOld;
};
