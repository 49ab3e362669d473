// audio_output_win.cpp -- the waveform-audio output.
//
// The soundtrack is not loaded yet, so there is nothing to play: the output opens without a
// device and every playback operation finds nothing playing.
#include "audio/output/audio_output.h"

bool audioOpen(AudioOpenMode mode, uint32_t sampleRate)
{
    return mode == NoDevice;
}

void audioClose() {}

void playbackStop() {}

bool playbackPause() { return true; }

bool playbackResume() { return true; }
