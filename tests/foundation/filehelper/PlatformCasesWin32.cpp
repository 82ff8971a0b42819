// Windows: drive letters, the ANSI code page Windows-1252, files held without sharing, and the block
// reader checked against VerQueryValueW.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include "PlatformCases.h"
#include "foundation/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/VersionBlock.h"
#include "platform/VersionResource.h"

std::vector<TPathPartsCase> PlatformPathPartsCases() {
  return {
      {"C:\\Tools\\prog.exe", "C:\\Tools\\", "prog.exe"},
      {"C:prog.exe", "C:", "prog.exe"},
      {"C:/Tools/prog.exe", "C:", "/Tools/prog.exe"},  // a slash ends no folder part
  };
}

std::vector<std::string> OtherFolderEnds() { return {"/"}; }

std::vector<std::string> NamesNoPathMayHold() { return {"a|b.txt", "a<b", "a\"b", std::string("a\x01", 2)}; }

std::string GroesseInAnsiCodePage() {
  return "Gr\xF6\xDF"
         "e";  // Windows-1252
}

std::vector<TReadCase> AnsiReadCases() {
  return {{"ansi.txt",
           "Gr\xF6\xDF"
           "e",
           "Größe"}};
}

void ExpectPlatformReadErrors(const TTempFolder& AFolder) {
  const std::string dir = AFolder.Text();
  ExpectReadError<EArgumentException>("a|b", dir, "a|b");
  ExpectReadError<ENotSupportedException>("x\\a:b", dir, "a:b");
  // A file that another handle holds without sharing cannot be opened.
  WriteBytes(AFolder.Path() / "locked.txt", "x");
  TExclusiveOpen lock(AFolder.Path() / "locked.txt");
  ASSERT_TRUE(lock.IsOpen());
  ExpectReadError<EInOutError>("locked.txt", dir, "locked.txt");
}

std::vector<std::string> DamagedVersionSamples() { return {}; }

std::string ProgramNameNoPathMayHold() { return "vs|program.exe"; }

void ExpectTheCommonLocaleFormat() {
  // Regional settings differ between Windows machines; there is no one format to expect.
}

// The block reader of the Linux target against VerQueryValueW on the block windres wrote.
TEST(VersionBlock, ReaderAgreesWithVerQueryValue) {
  const std::vector<std::uint8_t> block = OwnVersionBlock();
  for (const char* path :
       {"\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904E4\\CompanyName",
        "\\StringFileInfo\\040904E4\\FileVersion", "\\StringFileInfo\\040904E4\\Comments",
        "\\StringFileInfo\\040904E4\\LegalCopyright", "\\StringFileInfo\\040904E4\\Nothing"}) {
    SCOPED_TRACE(path);
    const void* windowsValue = nullptr;
    std::uint32_t windowsLength = 0;
    const void* ownValue = nullptr;
    std::uint32_t ownLength = 0;
    const bool windowsFound = QueryVersionValue(block, path, windowsValue, windowsLength);
    const bool ownFound = QueryVersionBlock(block.data(), block.size(), path, ownValue, ownLength);
    ASSERT_EQ(ownFound, windowsFound);
    if (!windowsFound) continue;
    EXPECT_EQ(ownLength, windowsLength);
    EXPECT_EQ(ownValue, windowsValue);
  }
}

// A named pipe opens at once, but a read on it waits for its server to write: the regular-file reader
// refuses it without reading, and reads a file on the disk.
TEST(RegularFileReader, RefusesANamedPipeAndReadsAFile) {
  const std::string name = "\\\\.\\pipe\\brantmoor-aliases-" + std::to_string(ProcessNumber());
  HANDLE pipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
  std::packaged_task<std::pair<bool, int>()> read([&name] {
    std::string bytes;
    int error = 0;
    const bool ok = ReadRegularFile(name, bytes, error);
    return std::make_pair(ok, error);
  });
  std::future<std::pair<bool, int>> outcome = read.get_future();
  std::thread(std::move(read)).detach();
  if (outcome.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    std::fprintf(stderr, "the reader still waits on the pipe after ten seconds\n");
    std::_Exit(1);
  }
  const auto [ok, error] = outcome.get();
  EXPECT_FALSE(ok);
  EXPECT_EQ(error, kNotARegularFile);
  CloseHandle(pipe);

  TTempFolder folder;
  WriteBytes(folder.Path() / "aliases.conf", "zeit=C:\\x.fdb\r\n");
  std::string bytes;
  int fileError = 0;
  EXPECT_TRUE(ReadRegularFile(folder.File("aliases.conf"), bytes, fileError)) << fileError;
  EXPECT_EQ(bytes, "zeit=C:\\x.fdb\r\n");
  EXPECT_FALSE(ReadRegularFile(folder.Text(), bytes, fileError));
}
