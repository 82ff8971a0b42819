#include <gtest/gtest.h>

#include <string>

#include "foundation/FormatSettings.h"
#include "foundation/UBrandingInfo.h"
#include "foundation/UFileHelper.h"

// The built program's version information, read back through the file helper: on Linux from the
// V4Brantmoor executable itself, on Windows from this test, which carries the program's resources.
namespace {

// Empty: this test's own file.
std::string ProgramFile() {
  const std::string given = BRANTMOOR_PROGRAM_FILE;
  return given.empty() ? ApplicationPath() + TFileHelper::ApplicationFileName() : given;
}

TEST(ProgramVersion, FileVersionAndDateOfTheBuiltProgram) {
  const TFormatSettings old = FormatSettings();
  FormatSettings() = GermanFormatSettings();
  EXPECT_EQ(TFileHelper::GetFileVersion(ProgramFile(), false), "5.0.6.8");
  EXPECT_EQ(TFileHelper::GetFileVersion(ProgramFile(), true), "5.0.6.9");
  EXPECT_EQ(TFileHelper::GetFileLastChangeDate(ProgramFile(), false), "12.10.2023");
  FormatSettings() = old;
}

}  // namespace
