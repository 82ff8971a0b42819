// A program without a version block: the major version falls back to V0.
#include <gtest/gtest.h>

#include "foundation/UBrandingInfo.h"

namespace {

TEST(BrandingWithoutVersionBlock, MajorVersionIsV0) { EXPECT_EQ(GetBrandingInfo().GetMajorVersion(), "V0"); }

}  // namespace
