// score_grid.h -- a pattern being written: cells addressed by channel and row, plus the
// note names the composition is written in.
//
// Notes are named like "A4", "C#5", "G#3": letter, optional sharp, octave; A4 is 440 Hz and
// XM note 58. Volumes are 0..64. A note given a pan 0..255 puts the pan in the volume column
// (FT2's sixteen pan steps) and its volume in the effect column, for channels that share an
// instrument but sit in different places of the stereo image.
#pragma once

#include "tools/songgen/xm_module.h"

#include <cstdint>
#include <string_view>

// XM note number of a note name, 0 for anything that is not one.
uint8_t scoreNote(std::string_view name);

class ScoreGrid {
public:
    ScoreGrid(uint16_t channelCount, uint16_t rowCount);

    XmCell& cell(int channel, int row);
    uint16_t rowCount() const { return pattern_.rowCount; }

    // A note with its instrument and volume (-1: the sample's own volume).
    void play(int channel, int row, uint8_t note, uint8_t instrument, int volume = -1);
    // A note placed in the stereo image, at volume 0..64.
    void playPanned(int channel, int row, uint8_t note, uint8_t instrument, int volume, int pan);
    void keyOff(int channel, int row);
    void effect(int channel, int row, uint8_t command, uint8_t parameter);

    const XmPattern& pattern() const { return pattern_; }

private:
    uint16_t channelCount_;
    XmPattern pattern_;
};

inline constexpr uint8_t xmEffectArpeggio = 0x0;
inline constexpr uint8_t xmEffectVolumeSlide = 0xA;
inline constexpr uint8_t xmEffectSetVolume = 0xC;
inline constexpr uint8_t xmEffectExtended = 0xE;   // parameter: sub-command in the high nibble
inline constexpr uint8_t xmNoteCutAtTick = 0xC0;   // extended sub-command: silence at tick x
