// The folder picker on Linux: a real QFileDialog on the offscreen platform, answered from a timer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "foundation/UFileHelper.h"

namespace {

class SelectDirectoryQt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "filedialog_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
  }

  void SetUp() override {
    FRoot = std::filesystem::temp_directory_path() /
            ("brantmoor-picker-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::remove_all(FRoot);
    std::filesystem::create_directories(FRoot / "chosen");
  }
  void TearDown() override { std::filesystem::remove_all(FRoot); }

  // Runs AAnswer on the file dialog once it is shown; gives up after five seconds by closing it.
  void AnswerWhenShown(std::function<void(QFileDialog&)> AAnswer) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, AAnswer] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog && dialog->isVisible()) {
        timer->stop();
        timer->deleteLater();
        AAnswer(*dialog);
      } else if (++*tries > 250) {
        timer->stop();
        timer->deleteLater();
        ADD_FAILURE() << "no file dialog was shown";
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      }
    });
    timer->start(20);
  }

  std::string Root() const { return FRoot.string(); }
  std::filesystem::path FRoot;
};

// What the user sees: no file name, no file type, but the folders.
void ExpectControlsHidden(QFileDialog& ADialog) {
  for (const char* name : {"fileNameEdit", "fileNameLabel", "fileTypeCombo", "fileTypeLabel"}) {
    QWidget* control = ADialog.findChild<QWidget*>(QLatin1String(name));
    ASSERT_NE(control, nullptr) << name;
    EXPECT_TRUE(control->isHidden()) << name;
  }
  EXPECT_TRUE(ADialog.testOption(QFileDialog::DontUseNativeDialog));
  // The folder list, in whichever of its two views the dialog shows.
  QWidget* list = ADialog.findChild<QWidget*>(QStringLiteral("listView"));
  QWidget* details = ADialog.findChild<QWidget*>(QStringLiteral("treeView"));
  ASSERT_TRUE(list && details);
  EXPECT_TRUE(list->isVisible() || details->isVisible());
}

TEST_F(SelectDirectoryQt, CancelLeavesTheFolderAsItWas) {
  std::string dir = Root();
  bool answered = false;
  AnswerWhenShown([&](QFileDialog& dialog) {
    answered = true;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ordner wählen"));
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath().toStdString(),
              std::filesystem::canonical(FRoot).string());
    ExpectControlsHidden(dialog);
    dialog.reject();
  });
  EXPECT_FALSE(TFileHelper::SelectDirectory("Ordner wählen", dir));
  EXPECT_TRUE(answered);
  EXPECT_EQ(dir, Root());
}

TEST_F(SelectDirectoryQt, ConfirmGivesTheChosenFolderWithItsSeparator) {
  std::string dir = Root();
  const QString chosen = QString::fromStdString((FRoot / "chosen").string());
  AnswerWhenShown([&](QFileDialog& dialog) {
    ExpectControlsHidden(dialog);
    dialog.setDirectory(chosen);
    static_cast<QDialog&>(dialog).accept();  // QFileDialog's own accept, as the Choose button runs it
  });
  EXPECT_TRUE(TFileHelper::SelectDirectory("Ordner wählen", dir));
  EXPECT_EQ(std::filesystem::canonical(std::filesystem::path(dir)).string(),
            std::filesystem::canonical(FRoot / "chosen").string());
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
}

}  // namespace
