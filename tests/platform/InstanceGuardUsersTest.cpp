// Linux: the guard between two users. A start under another account finds the guard held as well, also
// when the holder's umask would have made its lock file private to it. Needs root, to start the holder
// with another user's rights.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "GuardHolders.h"
#include "platform/InstanceGuard.h"

namespace {

// The holder with the rights of the user "nobody", no groups.
constexpr const char* kAsNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

TEST_F(InstanceGuardTest, AnotherUsersStartFindsItHeld) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to start a program as another user";
  const mode_t before = umask(077);
  const TInstanceGuard here(Name);
  umask(before);
  ASSERT_FALSE(here.AnotherInstanceRuns());

  THolder other(Holding(), kAsNobody);
  EXPECT_EQ(other.FirstLine(), "another");
  EXPECT_TRUE(other.Ended());
}

}  // namespace
