// The label style's rule, with a font of plain attributes: only writing a whole font turns the look
// native, and the written font is copied, not kept.

#include <gtest/gtest.h>

#include <string>

#include "wizard/LabelStyle.h"

namespace {

struct TPlainFont {
  std::string Name;
  int Height = 0;
  bool Bold = false;
};

TEST(LabelStyle, OnlyWritingAWholeFontTurnsTheLookNativeAndTheFontIsCopied) {
  TcxLabelStyle<TPlainFont> style;
  EXPECT_FALSE(style.LookAndFeel().NativeStyle) << "a new label keeps the default look";

  // Attribute by attribute, as a stored form sets it: the look stays.
  style.Font().Name = "Segoe UI";
  style.Font().Height = 12;
  EXPECT_EQ(style.Font().Height, 12);
  EXPECT_FALSE(style.LookAndFeel().NativeStyle);

  TPlainFont written{"Tahoma", 11, true};
  style.SetFont(written);
  written.Height = 30;
  EXPECT_EQ(style.Font().Name, "Tahoma");
  EXPECT_EQ(style.Font().Height, 11) << "the written font is not kept";
  EXPECT_TRUE(style.Font().Bold);
  EXPECT_TRUE(style.LookAndFeel().NativeStyle);

  // A second font replaces every attribute; the look stays native, also after attribute changes.
  style.SetFont({"DejaVu Sans", 7, false});
  style.Font().Height = 9;
  EXPECT_EQ(style.Font().Name, "DejaVu Sans");
  EXPECT_EQ(style.Font().Height, 9);
  EXPECT_FALSE(style.Font().Bold);
  EXPECT_TRUE(style.LookAndFeel().NativeStyle);
}

}  // namespace
