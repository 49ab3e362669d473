// audio_output.h -- the waveform-audio output and its playing clock.
//
// The whole soundtrack is one buffer that the device plays once; there is no audio thread, no
// refilling and no callback. The playing position, in sample frames since the start of the
// song, comes from one of three clocks: the device's own sample counter when a device is open;
// the performance counter when none is (Music off, or no device could be opened); and the
// recording clock in recording mode, where no device is ever opened. So the timeline has a
// position even when nothing is audible.
//
// One process-wide output. The audio lock, created by the first audioOpen and never deleted,
// guards it and the Soundtrack; every operation but setOutputVolume works inside it. Callers:
// the user interface thread (open, load, stop, volume, close) and the demo thread (start, stop,
// pause, resume, and the position through musicSyncValue). Before the first audioOpen every
// operation does nothing and reports failure or a neutral result.
#pragma once

#include <atomic>
#include <cstdint>

enum AudioOpenMode : int32_t {
    DefaultDevice = -1, // open the wave mapper
    NoDevice = -2,      // open nothing; keep time on the counter clock
};

struct AudioOutput {
    uint32_t initialised = 0;          // the first audioOpen has run; never cleared
    uint64_t counterFrequency = 0;     // performance-counter ticks per second
    uint32_t sampleRate = 44100;       // sample frames per second of output and soundtrack
    uint32_t deviceOpen = 0;           // a waveform device is open (else the counter clock)
    uint32_t playing = 0;              // a playback was started and not stopped
    uint32_t outputPaused = 0;         // playback is paused
    uint64_t pausedPosition = 0;       // position saved by the last pause; base of the counter clock
    uint64_t startCounter = 0;         // counter when playback started or resumed
    uint64_t recordingStartPosition = 0; // recording mode: recording clock at playbackStart
    uint64_t startFrame = 0;           // song frame the playback started from (0 but for a scene jump)
};

extern AudioOutput audioOutput;

// The device volume last applied, 0..100: set by the user interface thread without the lock and
// read by the demo thread at every playbackStart, so a relaxed atomic like the flags in
// demo_control.h. It lives beside AudioOutput, not in it, so the record stays a plain one.
extern std::atomic<uint32_t> deviceVolumePercent;

// Start-up, before the window exists. False only when a device was asked for and could not be
// opened; audioOpen(NoDevice, ...) always succeeds.
bool audioOpen(AudioOpenMode mode, uint32_t sampleRate);

// Shutdown, after the demo thread has ended: unloads the soundtrack, closes the device and frees
// the asset snapshots.
void audioClose();

// Starts the loaded soundtrack from its first frame, discarding any playback in progress.
// False before audioOpen, without a soundtrack, or when the device refuses the buffer.
bool playbackStart();

// The same from a given sample frame of the song (a jump to a scene): the position counts on
// from that frame on every clock. A frame past the song's end starts at its last frame.
bool playbackStartAt(uint64_t frame);

// Stops playback and forgets the position. Harmless when nothing plays.
void playbackStop();

// Pause and resume while playing; false only before audioOpen.
bool playbackPause();
bool playbackResume();

// Sample frames since the start of the song. Call with the audio lock held.
uint64_t playbackPosition();

// Sets the device volume to percent (at most 100) on both channels and remembers it for the
// next playbackStart. No lock. False only when the device refuses it.
bool setOutputVolume(uint32_t percent);

// Stops the device and forgets the buffer and the position. Call with the audio lock held.
void resetOutput();

bool audioOutputInitialised();
void enterAudioLock();
void leaveAudioLock();
