// Linux: only the slash separates, only NUL is no path character, the ANSI code page is UTF-8, and
// symbolic links are followed.
#include <cstdlib>
#include <fstream>

#include "PlatformCases.h"
#include "foundation/Exceptions.h"
#include "foundation/FormatSettings.h"
#include "platform/DateFormat.h"
#include "tests/support/ElfVersionFile.h"
#include "tests/support/VersionBlockBuilder.h"

std::vector<TPathPartsCase> PlatformPathPartsCases() {
  return {
      {"/opt/tools/prog", "/opt/tools/", "prog"},
      {"/prog", "/", "prog"},
      {"C:\\Tools\\prog.exe", "", "C:\\Tools\\prog.exe"},  // backslash and colon are name characters here
  };
}

std::vector<std::string> OtherFolderEnds() { return {}; }

std::vector<std::string> NamesNoPathMayHold() { return {std::string("a\0b", 3)}; }

std::string GroesseInAnsiCodePage() { return "Größe"; }

std::vector<TReadCase> AnsiReadCases() { return {}; }

void ExpectPlatformReadErrors(const TTempFolder& AFolder) {
  const std::string dir = AFolder.Text();
  ExpectReadError<EArgumentException>(std::string("a\0b", 3), dir,
                                      "Illegal characters in path");  // what() ends at the NUL
  // Opens, but reading fails.
  ExpectReadError<EInOutError>("/proc/self/mem", dir, "/proc/self/mem");
}

std::vector<std::string> DamagedVersionSamples() { return {"damaged"}; }

std::string ProgramNameNoPathMayHold() { return std::string("vs\0program", 10); }

void ExpectTheCommonLocaleFormat() {
  // The C locale, the one every Linux machine has: month/day/two-digit year.
  setenv("LC_ALL", "C", 1);
  const TSystemDateFormat c = UserShortDateFormat();
  EXPECT_EQ(c.DateSeparator, '/');
  EXPECT_EQ(c.ShortDateFormat, "mm/dd/yy");
}

TEST_F(FileHelperFiles, FileExistsFollowsSymbolicLinks) {
  std::filesystem::create_symlink(FFolder.Path() / "a.txt", FFolder.Path() / "link.txt");
  std::filesystem::create_symlink(FFolder.Path() / "gone.txt", FFolder.Path() / "dangling.txt");
  std::filesystem::create_directory_symlink(FFolder.Path() / "sub.txt", FFolder.Path() / "sublink");
  EXPECT_TRUE(TFileHelper::FileExists("link.txt", FFolder.Text()));
  EXPECT_FALSE(TFileHelper::FileExists("dangling.txt", FFolder.Text()));
  EXPECT_FALSE(TFileHelper::FileExists("sublink", FFolder.Text()));
}

// The version date of files whose Comments text lies about its length: read within the node, or not at
// all, never past the block (the text comes last in the file's block).
TEST_F(FileHelperFiles, VersionDateOfTextsWithLengthsInBytes) {
  using namespace versionblock;
  const TFormatSettings old = FormatSettings();
  FormatSettings() = GermanFormatSettings();
  const auto date = Utf16Bytes(u"12.10.2023");
  const struct {
    const char* Label;
    std::uint16_t ValueLength;
    const char* Expected;
  } cases[] = {
      {"units", 10, "12.10.2023"},
      {"bytes", 20, "12.10.2023"},
      {"beyond the node", 200, "01.01.1900"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    const std::string path = FFolder.Text() + "/bytelength";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << ElfWithVersionSection(BlockWithComments(Node(u"Comments", 1, date, c.ValueLength)));
    EXPECT_EQ(TFileHelper::GetFileLastChangeDate(path, false), c.Expected);
    EXPECT_EQ(TFileHelper::GetFileVersion(path, false), "5.0.6.8");
  }
  FormatSettings() = old;
}
