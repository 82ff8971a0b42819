// One wizard at a time, with real processes on Qt's offscreen platform: the program's own start-up
// runs first (minimised, and telling what happens to its window), the built program is started
// second. The second start ends at once with exit code 0 and brings the first to the front; the first
// goes on. The first one's guard is free again when it ends, also when it is killed.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include "Installation.h"
#include "QtTestApp.h"

namespace {

constexpr int kStart = 30000;

class OneWizardTest : public ::testing::Test {
 protected:
  // The application object first: QProcess needs it to learn of its children's output and end.
  OneWizardTest() {
    TestApplication();
    FInstallation.ShareRegistryWithPrograms();
  }

  // The wizard that runs first; once it said "minimised", it holds the guard and shows its form.
  std::unique_ptr<QProcess> StartFirst() {
    auto first = std::make_unique<QProcess>();
    first->setProgram(QStringLiteral(BRANTMOOR_RUNNING_WIZARD));
    first->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first->start();
    EXPECT_TRUE(WaitForLine(*first, "minimised")) << "the first start made its form";
    return first;
  }

  // Waits until the process has said ALine; false when it ends or the time runs out first.
  static bool WaitForLine(QProcess& AProcess, const char* ALine) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kStart) {
      while (AProcess.canReadLine())
        if (AProcess.readLine().trimmed() == ALine) return true;
      if (AProcess.state() == QProcess::NotRunning) return false;
      AProcess.waitForReadyRead(100);
    }
    return false;
  }

  // Closes the wizard as its close box does; answers its exit code.
  static int Close(QProcess& AProcess) {
    AProcess.closeWriteChannel();
    EXPECT_TRUE(AProcess.waitForFinished(kStart));
    EXPECT_EQ(AProcess.exitStatus(), QProcess::NormalExit);
    return AProcess.exitCode();
  }

  TTestInstallation FInstallation;
};

TEST_F(OneWizardTest, SecondStartBringsTheRunningWizardToTheFrontAndEnds) {
  std::unique_ptr<QProcess> first = StartFirst();

  QProcess second;
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  QElapsedTimer clock;
  clock.start();
  second.start(QStringLiteral(BRANTMOOR_PROGRAM), {});
  // A second start that made its form would wait in its message loop for ever.
  ASSERT_TRUE(second.waitForFinished(kStart)) << "the second start made a form";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(WaitForLine(*first, "front")) << "the running wizard was not brought to the front";
  EXPECT_EQ(first->state(), QProcess::Running) << "the running wizard goes on";

  EXPECT_EQ(Close(*first), 0);
  // Its guard went with it: the next start is a wizard of its own.
  first = StartFirst();
  EXPECT_EQ(Close(*first), 0);
}

TEST_F(OneWizardTest, GuardOfAKilledWizardIsFreeAgain) {
  std::unique_ptr<QProcess> first = StartFirst();
  first->kill();
  ASSERT_TRUE(first->waitForFinished(kStart));
  EXPECT_EQ(first->exitStatus(), QProcess::CrashExit);

  std::unique_ptr<QProcess> next = StartFirst();
  EXPECT_EQ(Close(*next), 0);
}

}  // namespace
