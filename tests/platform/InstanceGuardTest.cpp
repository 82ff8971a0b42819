// The instance guard between real processes, each taking it as the program does at its start: while one
// holds it, every other start (another process, or this test) finds it held; it is free again once its
// holder has ended, and a child that the holder started (as the run starts gfix and gbak) never keeps it.

#include <gtest/gtest.h>

#include "GuardHolders.h"
#include "platform/InstanceGuard.h"

namespace {

TEST_F(InstanceGuardTest, HeldByOneProcessAtATimeUntilItEnds) {
  THolder first(Holding());
  ASSERT_EQ(first.FirstLine(), "held");

  THolder second(Holding());
  EXPECT_EQ(second.FirstLine(), "another");
  EXPECT_TRUE(second.Ended());
  {
    const TInstanceGuard here(Name);
    EXPECT_TRUE(here.AnotherInstanceRuns());
  }
  // Another name is another guard.
  EXPECT_FALSE(TInstanceGuard(Name + "2").AnotherInstanceRuns());

  Stop();
  ASSERT_TRUE(first.Ended());
  {
    const TInstanceGuard here(Name);
    EXPECT_FALSE(here.AnotherInstanceRuns()) << "free once its holder has ended";
    THolder third(Holding());
    EXPECT_EQ(third.FirstLine(), "another") << "held by this test now";
  }
  THolder fourth(Holding());
  EXPECT_EQ(fourth.FirstLine(), "held") << "given back by this test";
}

TEST_F(InstanceGuardTest, AChildOfTheHolderNeverKeepsIt) {
  THolder holder(Holding() + " spawn");
  ASSERT_EQ(holder.FirstLine(), "held");
  ASSERT_TRUE(holder.Ended());
  // Its child waits for the stop file all this time.
  const TInstanceGuard here(Name);
  EXPECT_FALSE(here.AnotherInstanceRuns());
}

}  // namespace
