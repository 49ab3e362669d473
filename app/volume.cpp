// volume.cpp -- volume steps and mute.
#include "app/volume.h"

// Clamps before the unsigned value can wrap: 98 up gives 100, 3 down gives 0.
uint32_t stepVolume(uint32_t percent, bool up)
{
    if (up)
        return percent + kVolumeStepPercent > 100 ? 100 : percent + kVolumeStepPercent;
    return percent < kVolumeStepPercent ? 0 : percent - kVolumeStepPercent;
}

uint32_t outputVolumePercent(bool muted, uint32_t percent)
{
    return muted ? 0 : percent;
}
