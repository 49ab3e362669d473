// audio_output.h -- the waveform-audio output and its playing clock.
//
// The whole soundtrack is one buffer played once; the playing position comes from the device,
// from the performance counter when no device is open, or from the recording clock. All
// operations are free functions over one process-wide output, guarded by the audio lock.
#pragma once

#include <cstdint>

enum AudioOpenMode : int32_t {
    DefaultDevice = -1, // open the wave mapper
    NoDevice = -2,      // open nothing; keep time on the counter clock
};

// Start-up, before the window exists. False only when a device was asked for and could not
// be opened.
bool audioOpen(AudioOpenMode mode, uint32_t sampleRate);

// Shutdown, after the demo thread has ended.
void audioClose();

// Stops playback and forgets the position. Harmless when nothing plays.
void playbackStop();

// Demo thread, when the user pauses and resumes. Harmless when nothing plays.
bool playbackPause();
bool playbackResume();
