#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

#include "QtTestApp.h"
#include "wizard/qt/UWrapper.h"

namespace {

class LabelTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApplication(); }
};

// A red parent with the label over it; answers the colour in the middle of the label.
QColor ColourUnderLabel(bool ATransparent) {
  QWidget parent;
  QPalette red;
  red.setColor(QPalette::Window, Qt::red);
  parent.setPalette(red);
  parent.setAutoFillBackground(true);
  parent.resize(200, 60);
  auto* label = new TcxZibLabel(&parent);
  QPalette green;
  green.setColor(QPalette::Window, Qt::green);
  label->setPalette(green);
  label->SetTransparent(ATransparent);
  label->setGeometry(0, 0, 200, 60);
  const QImage image = parent.grab().toImage();
  return image.pixelColor(150, 30);
}

TEST_F(LabelTest, NewLabelIsTransparentAndTurnsOpaqueWhenToldSo) {
  TcxZibLabel label;
  EXPECT_TRUE(label.Transparent());
  EXPECT_EQ(label.property("Transparent").toBool(), true);
  EXPECT_EQ(ColourUnderLabel(true), QColor(Qt::red));
  EXPECT_EQ(ColourUnderLabel(false), QColor(Qt::green));
  label.setProperty("Transparent", false);
  EXPECT_FALSE(label.Transparent());
}

TEST_F(LabelTest, NewLabelKeepsTheDefaultLookAndFeel) {
  TcxZibLabel label(QStringLiteral("Hinweis"), nullptr);
  EXPECT_FALSE(label.Style().LookAndFeel().NativeStyle);
  EXPECT_FALSE(label.WordWrap());
  EXPECT_EQ(label.text(), QStringLiteral("Hinweis"));
}

TEST_F(LabelTest, WritingFontCopiesItAndSwitchesToNativeStyleForGood) {
  TcxZibLabel label(QStringLiteral("Hinweis"), nullptr);
  QFont first(QStringLiteral("DejaVu Serif"), 14);
  first.setBold(true);
  label.SetFont(first);
  EXPECT_EQ(label.Font().family(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(label.Font().pointSize(), 14);
  EXPECT_TRUE(label.Font().bold());
  EXPECT_EQ(label.font().pointSize(), 14);  // the widget shows it at once
  EXPECT_TRUE(label.Style().LookAndFeel().NativeStyle);

  // The written font is copied, not kept.
  first.setPointSize(30);
  EXPECT_EQ(label.Font().pointSize(), 14);

  QFont second(QStringLiteral("DejaVu Sans"), 7);
  second.setItalic(true);
  label.setProperty("Font", second);
  EXPECT_EQ(label.Font().family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(label.Font().pointSize(), 7);
  EXPECT_FALSE(label.Font().bold());
  EXPECT_TRUE(label.Font().italic());
  EXPECT_TRUE(label.Style().LookAndFeel().NativeStyle);
}

TEST_F(LabelTest, ChangingTheFontObjectChangesTheLabelButNotItsLookAndFeel) {
  TcxZibLabel label(QStringLiteral("Ein Hinweis auf der ersten Seite"), nullptr);
  label.Font().setPointSize(8);
  const QSize small = label.sizeHint();
  EXPECT_EQ(label.font().pointSize(), 8);

  QFont& font = label.Font();
  EXPECT_EQ(&font, &label.Font());  // the same object every time
  font.setPointSize(24);
  const QSize large = label.sizeHint();
  EXPECT_EQ(label.font().pointSize(), 24);
  EXPECT_GT(large.height(), small.height());
  EXPECT_GT(large.width(), small.width());
  EXPECT_FALSE(label.Style().LookAndFeel().NativeStyle);

  // Drawing picks the change up as well.
  font.setPointSize(12);
  label.grab();
  EXPECT_EQ(label.font().pointSize(), 12);
}

TEST_F(LabelTest, WordWrapPassesStraightThroughToTheQLabelSetting) {
  const QString caption = QStringLiteral("Es wird aus der Datenbank der Version 4 eine Backupdatei erzeugt.");
  TcxZibLabel label(caption, nullptr);
  QLabel plain(caption);
  plain.setFont(label.Font());

  label.SetWordWrap(true);
  plain.setWordWrap(true);
  EXPECT_TRUE(label.wordWrap());
  EXPECT_EQ(label.heightForWidth(80), plain.heightForWidth(80));
  EXPECT_GT(label.heightForWidth(80), label.heightForWidth(2000));  // it really wraps

  label.setWordWrap(false);  // set on the QLabel directly
  EXPECT_FALSE(label.WordWrap());
  label.setWordWrap(true);
  EXPECT_TRUE(label.WordWrap());
  EXPECT_TRUE(label.property("WordWrap").toBool());
}

}  // namespace
