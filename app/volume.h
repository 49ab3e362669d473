// volume.h -- the soundtrack volume of the Increase, Decrease and Mute commands.
//
// Platform-free. Volumes are percentages, 0 to 100, in steps of 5; mute silences the output
// without touching the volume, so unmuting brings back the volume set meanwhile.
#pragma once

#include <cstdint>

constexpr uint32_t kVolumeStepPercent = 5;

// One press of + (up) or - : never above 100, never below 0.
uint32_t stepVolume(uint32_t percent, bool up);

// What the output is given: 0 while muted, else the volume.
uint32_t outputVolumePercent(bool muted, uint32_t percent);
