/*
 * Steps a test world three frames and checks its count.
 */
#include "support/test_world.h"

namespace {
using derby::test::WorldTest;
TEST_F(WorldTest, StepsFrames) {
    StepFrames(3);
    EXPECT_EQ(World().GetTime().FrameCount, 3);
}
}  // namespace
