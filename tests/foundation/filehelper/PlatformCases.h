#pragma once
// The parts of the file helper tests that differ between the targets: one source per target, chosen by
// the build, gives the cases and checks only that target has.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "foundation/UFileHelper.h"

// A real folder with "a.txt" and a folder "sub.txt" holding "inner.txt".
class FileHelperFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(FFolder.Path() / "a.txt", "a");
    std::filesystem::create_directory(FFolder.Path() / "sub.txt");  // a folder whose name matches *.txt
    WriteBytes(FFolder.Path() / "sub.txt" / "inner.txt", "inner");
  }
  TTempFolder FFolder;
};

template <class E>
void ExpectReadError(const std::string& AName, const std::string& APath, const std::string& ANamed) {
  try {
    TFileHelper::ReadFromFile(AName, APath);
    ADD_FAILURE() << "no error for '" << AName << "' in '" << APath << "'";
  } catch (const E& e) {
    EXPECT_NE(std::string(e.what()).find(ANamed), std::string::npos) << e.what();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "other error for '" << AName << "': " << e.what();
  }
}

struct TPathPartsCase {
  const char* path;
  const char* folder;
  const char* name;
};

// Paths that the platform's rules split into a folder and a name part.
std::vector<TPathPartsCase> PlatformPathPartsCases();

// Separators besides PathDelim() that may end a folder given to a join.
std::vector<std::string> OtherFolderEnds();

// Names holding a character that no path may hold.
std::vector<std::string> NamesNoPathMayHold();

// "Größe" in the bytes the system's ANSI code page gives it.
std::string GroesseInAnsiCodePage();

struct TReadCase {
  const char* name;
  std::string bytes;
  std::string text;
};

// Files without a byte order mark whose ANSI text is no UTF-8.
std::vector<TReadCase> AnsiReadCases();

// The read errors that only this platform can produce, for files in AFolder.
void ExpectPlatformReadErrors(const TTempFolder& AFolder);

// Sample programs with a damaged version block (only where the build can write one).
std::vector<std::string> DamagedVersionSamples();

// A program name holding a character that no path may hold.
std::string ProgramNameNoPathMayHold();

// The block of the test program as the file helper gets it from the platform.
std::vector<std::uint8_t> OwnVersionBlock();

// The short date format of a locale that every machine of the platform has, where there is one.
void ExpectTheCommonLocaleFormat();
