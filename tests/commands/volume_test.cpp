// volume_test.cpp -- the volume steps of + and - and what mute sends.
#include "app/volume.h"

#include <gtest/gtest.h>

namespace {

TEST(Volume, TwentyOnePressesOfMinusFromFullReachZeroAndStay)
{
    uint32_t percent = 100;
    for (int i = 0; i < 21; ++i)
        percent = stepVolume(percent, false);
    EXPECT_EQ(percent, 0u);
    EXPECT_EQ(stepVolume(0, false), 0u);
    EXPECT_EQ(stepVolume(3, false), 0u); // a value off the steps still ends at 0
}

TEST(Volume, TwentyOnePressesOfPlusFromZeroReachFullAndStay)
{
    uint32_t percent = 0;
    for (int i = 0; i < 21; ++i)
        percent = stepVolume(percent, true);
    EXPECT_EQ(percent, 100u);
    EXPECT_EQ(stepVolume(97, true), 100u);
    EXPECT_EQ(stepVolume(50, true), 55u);
}

TEST(Volume, MuteSendsSilenceWhileTheVolumeStillMoves)
{
    uint32_t percent = 50;
    percent = stepVolume(percent, true);
    EXPECT_EQ(outputVolumePercent(true, percent), 0u);
    EXPECT_EQ(outputVolumePercent(false, percent), 55u); // unmuting sends the new volume
}

} // namespace
