// Version numbers and last change dates read from real files: small sample programs built with and
// without a version block, and this test program, which carries the program's own block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PlatformCases.h"
#include "TestFiles.h"
#include "foundation/Exceptions.h"
#include "foundation/FormatSettings.h"
#include "foundation/UFileHelper.h"
#include "platform/Utf16Convert.h"
#include "platform/VersionBlock.h"
#include "platform/VersionResource.h"
#include "tests/support/VersionBlockBuilder.h"

namespace {

const std::string kExe = ExecutableSuffix();

std::string SampleName(const std::string& AName) { return "vs_" + AName + kExe; }
std::string Sample(const std::string& AName) { return ApplicationPath() + SampleName(AName); }

// Date settings fixed for one test, restored afterwards.
class TSettingsScope {
 public:
  explicit TSettingsScope(const TFormatSettings& ASettings) : FOld(FormatSettings()) {
    FormatSettings() = ASettings;
  }
  ~TSettingsScope() { FormatSettings() = FOld; }

 private:
  TFormatSettings FOld;
};

TFormatSettings SlashSettings() {
  TFormatSettings settings;
  settings.DateSeparator = '/';
  settings.ShortDateFormat = "dd/mm/yyyy";
  return settings;
}

TFormatSettings YearFirstSettings() {
  TFormatSettings settings;
  settings.DateSeparator = '.';
  settings.ShortDateFormat = "yyyy.mm.dd";
  return settings;
}

struct VersionCase {
  std::string sample;  // empty: a path given as it is
  const char* path;
  const char* plain;
  const char* increased;
};

std::vector<VersionCase> VersionCases() {
  std::vector<VersionCase> cases = {
      {"program", "", "5.0.6.8", "5.0.6.9"},
      {"yearend", "", "1.2.3.65535", "1.2.3.65536"},  // the release number never changes
      {"translations", "", "2.0.0.1", "2.0.0.2"},
      {"nocomments", "", "4.1.0.2", "4.1.0.3"},
      {"none", "", "0.0.0.0", "0.0.0.0"},
  };
  for (const std::string& damaged : DamagedVersionSamples())
    cases.push_back({damaged, "", "0.0.0.0", "0.0.0.0"});
  cases.push_back({"", "", "0.0.0.0", "0.0.0.0"});
  cases.push_back({"", "no-such-program" /* looked for in the program's folder */, "0.0.0.0", "0.0.0.0"});
  return cases;
}

TEST(FileVersion, ReadsTheFixedFileVersionOfSampleFiles) {
  for (const VersionCase& c : VersionCases()) {
    const std::string path = !c.sample.empty() ? Sample(c.sample) : std::string(c.path);
    SCOPED_TRACE(path);
    EXPECT_EQ(TFileHelper::GetFileVersion(path, false), c.plain);
    EXPECT_EQ(TFileHelper::GetFileVersion(path, true), c.increased);
  }
}

TEST(FileVersion, TextFileAndFolderGiveTheFallback) {
  TTempFolder folder;
  WriteBytes(folder.Path() / "notes.txt",
             "MZ and \x7F"
             "ELF are not enough\r\n");
  EXPECT_EQ(TFileHelper::GetFileVersion(folder.File("notes.txt"), true), "0.0.0.0");
  EXPECT_EQ(TFileHelper::GetFileVersion(folder.Text(), false), "0.0.0.0");
}

TEST(FileVersion, BareNameIsLookedForInTheProgramFolder) {
  TTempFolder elsewhere;
  TCurrentFolder cwd(elsewhere.Path());
  EXPECT_EQ(TFileHelper::GetFileVersion(SampleName("yearend"), false), "1.2.3.65535");
}

TEST(FileVersion, CharactersNoPathMayHoldRaise) {
  const std::string bad = ProgramNameNoPathMayHold();
  EXPECT_THROW(TFileHelper::GetFileVersion(bad, false), EArgumentException);
}

TEST(ApplicationVersion, IsTheProgramsOwnVersionBlock) {
  TSettingsScope german(GermanFormatSettings());
  EXPECT_EQ(TFileHelper::GetApplicationVersion(false), "5.0.6.8");
  EXPECT_EQ(TFileHelper::GetApplicationVersion(true), "5.0.6.9");
  EXPECT_EQ(TFileHelper::GetApplicationLastChangeDate(false), "12.10.2023");
  EXPECT_EQ(TFileHelper::GetApplicationLastChangeDate(true), "13.10.2023");
}

struct DateCase {
  std::string sample;
  const char* path;
  const char* plain;
  const char* increased;
};

std::vector<DateCase> GermanDateCases() {
  std::vector<DateCase> cases = {
      {"program", "", "12.10.2023", "13.10.2023"},
      {"yearend", "", "31.12.2023", "01.01.2024"},
      {"translations", "", "01.02.2023", "02.02.2023"},      // the first translation's "1.2.2023"
      {"latertranslation", "", "01.01.1900", "02.01.1900"},  // a later translation's table is never read
      {"nocomments", "", "01.01.1900", "02.01.1900"},
      {"build7", "", "01.01.1900", "02.01.1900"},
      {"none", "", "01.01.1900", "02.01.1900"},
  };
  for (const std::string& damaged : DamagedVersionSamples())
    cases.push_back({damaged, "", "01.01.1900", "02.01.1900"});
  cases.push_back({"", "", "01.01.1900", "02.01.1900"});
  return cases;
}

TEST(FileLastChangeDate, ReadsCommentsOfTheFirstTranslationUnderGermanSettings) {
  TSettingsScope german(GermanFormatSettings());
  TTempFolder folder;
  const std::string missing = folder.File("missing" + kExe);
  for (const DateCase& c : GermanDateCases()) {
    const std::string path = !c.sample.empty() ? Sample(c.sample) : (*c.path ? std::string(c.path) : missing);
    SCOPED_TRACE(path);
    EXPECT_EQ(TFileHelper::GetFileLastChangeDate(path, false), c.plain);
    EXPECT_EQ(TFileHelper::GetFileLastChangeDate(path, true), c.increased);
  }
}

TEST(FileLastChangeDate, WritesInTheShortDateFormat) {
  TFormatSettings american;
  american.DateSeparator = '.';
  american.ShortDateFormat = "m.d.yy";
  TSettingsScope scope(american);
  // Month first: "12.10.2023" is the 10th of December.
  EXPECT_EQ(TFileHelper::GetFileLastChangeDate(Sample("program"), false), "12.10.23");
  EXPECT_EQ(TFileHelper::GetFileLastChangeDate(Sample("program"), true), "12.11.23");
  EXPECT_EQ(TFileHelper::GetFileLastChangeDate(Sample("none"), false), "1.1.00");
}

TEST(FileLastChangeDate, SettingsThatCannotReadTheFallbackRaise) {
  TTempFolder folder;
  for (const TFormatSettings& settings : {SlashSettings(), YearFirstSettings()}) {
    TSettingsScope scope(settings);
    SCOPED_TRACE(settings.ShortDateFormat);
    for (const std::string& path : {Sample("program"), Sample("none"), folder.File("missing")}) {
      EXPECT_THROW(TFileHelper::GetFileLastChangeDate(path, false), EConvertError) << path;
    }
    EXPECT_THROW(TFileHelper::GetApplicationLastChangeDate(false), EConvertError);
  }
}

std::string TextValue(const void* AValue, std::uint32_t ALength) {
  std::u16string text;
  for (std::uint32_t i = 0; i < ALength; ++i) {
    char16_t c;
    std::memcpy(&c, static_cast<const char*>(AValue) + 2 * i, 2);
    if (c == 0) break;
    text += c;
  }
  return Utf16ToUtf8(text);
}

TEST(VersionBlock, ProgramBlockHoldsTheDescribedValues) {
  const std::vector<std::uint8_t> block = OwnVersionBlock();
  const void* value = nullptr;
  std::uint32_t length = 0;
  ASSERT_TRUE(QueryVersionValue(block, "\\", value, length));
  ASSERT_EQ(length, sizeof(TFixedFileInfo));
  TFixedFileInfo info;
  std::memcpy(&info, value, sizeof info);
  EXPECT_EQ(info.dwSignature, kFixedFileInfoSignature);
  EXPECT_EQ(info.dwFileVersionMS, 0x00050000u);
  EXPECT_EQ(info.dwFileVersionLS, 0x00060008u);
  EXPECT_EQ(info.dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(info.dwProductVersionLS, 0x00000000u);

  ASSERT_TRUE(QueryVersionValue(block, "\\VarFileInfo\\Translation", value, length));
  ASSERT_EQ(length, 4u);
  std::uint32_t translation;
  std::memcpy(&translation, value, 4);
  EXPECT_EQ(translation, 0x04E40409u);

  const struct {
    const char* name;
    const char* text;
  } strings[] = {{"CompanyName", "Tarnwick software GmbH"},
                 {"FileVersion", "5.0.6.8"},
                 {"LegalCopyright", "Tarnwick software GmbH"},
                 {"Comments", "12.10.2023"}};
  for (const auto& s : strings) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(
        QueryVersionValue(block, std::string("\\StringFileInfo\\040904E4\\") + s.name, value, length));
    EXPECT_EQ(TextValue(value, length), s.text);
  }
  // Keys compare without regard to case; a missing name or table is not found.
  EXPECT_TRUE(QueryVersionValue(block, "\\stringfileinfo\\040904e4\\comments", value, length));
  EXPECT_FALSE(QueryVersionValue(block, "\\StringFileInfo\\040904E4\\ProductName", value, length));
  EXPECT_FALSE(QueryVersionValue(block, "\\StringFileInfo\\040704B0\\Comments", value, length));
}

// A text value's length, whether it counts units (as it should) or bytes, never reaches past the node:
// a reader that takes ALength units stays within the block.
TEST(VersionBlock, TextLengthsStayWithinTheNode) {
  using namespace versionblock;
  const auto date = Utf16Bytes(u"12.10.2023");
  const auto dateWithZero = Utf16Bytes(std::u16string(u"12.10.2023") + u'\0');
  struct TCase {
    const char* Label;
    std::vector<std::uint8_t> Value;
    std::uint16_t ValueLength;
    bool Found;
    std::uint32_t Length;
    const char* Text;
  } cases[] = {
      {"units, with its zero", dateWithZero, 11, true, 11, "12.10.2023"},
      {"bytes, with its zero", dateWithZero, 22, true, 11, "12.10.2023"},
      {"bytes, no zero, at the block's end", date, 20, true, 10, "12.10.2023"},
      {"odd bytes, no zero", date, 19, true, 9, "12.10.202"},
      {"more bytes than the node", date, 21, false, 0, ""},
      {"empty", {}, 0, true, 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const std::vector<std::uint8_t> block = BlockWithComments(Node(u"Comments", 1, c.Value, c.ValueLength));
    const void* value = nullptr;
    std::uint32_t length = 0;
    ASSERT_EQ(
        QueryVersionBlock(block.data(), block.size(), "\\StringFileInfo\\040904E4\\Comments", value, length),
        c.Found);
    if (!c.Found) continue;
    EXPECT_EQ(length, c.Length);
    const auto* at = static_cast<const std::uint8_t*>(value);
    if (length > 0) {
      EXPECT_GE(at, block.data());
      EXPECT_LE(at + 2 * std::size_t{length}, block.data() + block.size());
    }
    EXPECT_EQ(TextValue(value, length), c.Text);
  }
}

}  // namespace

std::vector<std::uint8_t> OwnVersionBlock() {
  const std::string self = ApplicationPath() + TFileHelper::ApplicationFileName();
  std::vector<std::uint8_t> block(FileVersionInfoSize(self));
  EXPECT_FALSE(block.empty());
  EXPECT_TRUE(FileVersionInfo(self, block));
  return block;
}
