// The folder picker on Windows: the real common file dialog (under Wine in the test run), answered from a
// watcher thread, with the CDM_HIDECONTROL messages recorded as the dialog's window receives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "DialogDriverWin32.h"
#include "foundation/UFileHelper.h"

namespace {

std::string Lower(std::string AText) {
  std::transform(AText.begin(), AText.end(), AText.begin(), [](unsigned char c) { return std::tolower(c); });
  return AText;
}

class SelectDirectoryWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = std::filesystem::temp_directory_path() /
              ("brantmoor-picker-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(FFolder);
    std::filesystem::create_directories(FFolder);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
  }
  std::string Folder() const {
    const std::u8string text = FFolder.u8string();
    return std::string(text.begin(), text.end());
  }
  std::filesystem::path FFolder;
};

// The five controls are hidden through messages to the file dialog's window, in the table's order.
void ExpectHiddenInOrder(const std::vector<TSentMessage>& ASent, const TDialogSeen& ASeen) {
  ASSERT_TRUE(ASeen.Found);
  ASSERT_EQ(ASent.size(), kHiddenControls.size());
  for (std::size_t i = 0; i < ASent.size(); ++i) {
    EXPECT_EQ(ASent[i].Window, ASeen.Window) << i;
    EXPECT_EQ(ASent[i].WParam, static_cast<std::uintptr_t>(kHiddenControls[i])) << i;
    EXPECT_EQ(ASent[i].LParam, 0) << i;
  }
  for (std::size_t i = 0; i < ASeen.Visible.size(); ++i) EXPECT_FALSE(ASeen.Visible[i]) << "control " << i;
  EXPECT_TRUE(std::count(ASeen.Exists.begin(), ASeen.Exists.end(), true) >= 3);  // the dialog has them
  EXPECT_TRUE(ASeen.OkVisible);
}

TEST_F(SelectDirectoryWin32, CancelLeavesTheFolderAsItWas) {
  const std::string title = "Ordner wählen (Abbruch)";
  std::string dir = Folder();
  StartRecordingHideControls();
  TDialogAnswerer answerer(title, false, "");
  const bool confirmed = TFileHelper::SelectDirectory(title, dir);
  const std::vector<TSentMessage> sent = StopRecordingHideControls();
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(dir, Folder());
  ExpectHiddenInOrder(sent, answerer.Seen());
}

TEST_F(SelectDirectoryWin32, ConfirmGivesTheFolderWithItsBackslash) {
  const std::string title = "Ordner wählen (OK)";
  std::string dir = Folder();
  StartRecordingHideControls();
  TDialogAnswerer answerer(title, true, "picked.txt");
  const bool confirmed = TFileHelper::SelectDirectory(title, dir);
  const std::vector<TSentMessage> sent = StopRecordingHideControls();
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(Lower(dir), Lower(Folder() + "\\"));
  ExpectHiddenInOrder(sent, answerer.Seen());
}

}  // namespace
