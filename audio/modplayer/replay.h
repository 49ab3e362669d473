// replay.h -- the state of one replay of a loaded module and the three jobs working on it:
// the sequencer (replay.cpp: orders, rows, ticks, speed, tempo, breaks, jumps, loops, delays),
// the channel effects (channel_effects.cpp: notes, instruments, envelopes, effects, pitch and
// volume of each channel per tick) and the mixer (mixer.cpp: samples into the stereo buffer).
//
// Fixed-point formats used throughout:
//   period     Amiga periods times 4 (1712 = C-4 at 8,363 Hz) or, with the XM linear table,
//              7680 - 64 * semitones above C-0; either way 4 units are one step of a slide
//   position   sample frame in the high 32 bits, fraction in the low 32 (SamplePosition)
//   volume     0..64 per channel, 0..64 global, envelopes 0..64, fadeout 0..65536
#pragma once

#include <cstdint>

#include "audio/modplayer/module.h"

using SamplePosition = uint64_t;              // 32.32 fixed point, frames
constexpr int samplePositionShift = 32;
constexpr int mixGainShift = 12;              // channel gains are 0..4096 = 0..1.0

struct EnvelopeState {
    int tick;                                 // ticks since the note started
    int value;                                // current value, 0..64
};

struct ChannelState {
    // What is sounding.
    const ModuleInstrument* instrument;       // nullptr = none yet
    const ModuleSample* sample;               // nullptr = silent
    SamplePosition position;
    bool playing;                             // false once a sample without loop has ended
    int gainLeft, gainRight;                  // 0..4096, set every tick for the mixer
    SamplePosition step;                      // frames advanced per output frame
    int lastGainLeft, lastGainRight;          // gains of the previous tick, ramped from

    // What the last tick played, as modulePlayerChannelState reports it.
    double heardFrequency;                    // Hz
    SamplePosition heardPosition;             // where the tick started
    int heardVolume;                          // 0..64
    int heardPanning;                         // 0..255

    // Note, pitch and volume as the effects left them.
    int key;                                  // last note played, 1..120 (0 = none)
    int instrumentNumber;                     // last instrument number seen, 1-based
    int period;                               // see the formats above
    int periodOffset;                         // vibrato and arpeggio, this tick only
    int targetPeriod;                         // tone portamento goal
    int volume;                               // 0..64
    int volumeOffset;                         // tremolo and tremor, this tick only
    int panning;                              // 0..255
    int finetune;                             // 1/128 semitone
    int relativeNote;                         // XM sample transpose
    uint32_t middleCRate;                     // S3M sample rate at C-4

    // Instrument state (XM).
    bool keyOn;                               // false after key-off: sustain released, fadeout runs
    int fadeoutVolume;                        // 65536 = full
    EnvelopeState volumeEnvelope, panningEnvelope;
    int autoVibratoPhase;                     // 0..255 per cycle
    int autoVibratoTicks;                     // ticks since the note, for the sweep

    // The row's command, kept for the later ticks of the row.
    ModuleNote note;
    int delayTicks;                           // note delay: ticks left before the note is read (0 = none)
    int cutTick;                              // note cut at this tick (-1 = none)
    int keyOffTick;                           // XM Kxx: key-off at this tick (-1 = none)
    int retriggerCount;                       // ticks since the last retrigger

    // Effect memories.
    int portaUpMemory, portaDownMemory, tonePortaSpeed;
    int finePortaUpMemory, finePortaDownMemory, extraFineUpMemory, extraFineDownMemory;
    int volumeSlideMemory, fineVolumeUpMemory, fineVolumeDownMemory;
    int globalSlideMemory, panningSlideMemory, offsetMemory, retriggerMemory, tremorMemory;
    int s3mMemory;                            // Scream Tracker's shared parameter memory
    int arpeggioMemory;
    int vibratoSpeed, vibratoDepth, vibratoPhase, vibratoWaveform;
    int tremoloSpeed, tremoloDepth, tremoloPhase, tremoloWaveform;
    int tremorPhase;
    bool glissando;
};

struct LoopState {
    int startRow;                             // row marked by the loop start command
    int remaining;                            // repetitions still to play, 0 = not looping
};

struct Replay {
    const ModuleData* module;
    int sampleRate;
    bool interpolation;
    uint8_t channelPanning[moduleMaxChannels];// panning each channel starts with

    // Song position: the tick that plays next.
    int order;
    int row;
    int tick;                                 // tick within the row, counts on through pattern delays
    int speed;                                // ticks per row
    int tempo;                                // 32..255
    int globalVolume;                         // 0..64

    // Flow commands of the current row, applied when it ends.
    bool breakPending;                        // a break or jump ends the pattern
    int jumpOrder;                            // -1 = break to the next order
    int breakRow;                             // row the next pattern starts at
    int patternDelay;                         // extra repetitions of the row
    int loopChannel;                          // 1 + channel whose pattern loop jumps back, 0 = none
    LoopState loops[moduleMaxChannels];

    // Rows played since the start, for the song duration; bit (order * 256 + row).
    uint64_t playedRows[moduleMaxOrders * moduleMaxRows / 64];
    int activeLoops;                          // channels in the middle of a pattern loop

    ChannelState channels[moduleMaxChannels];
};

// Sets up a replay of module at the start of the song.
void replayInit(Replay* replay, const ModuleData* module, int sampleRate, bool interpolation,
                const uint8_t* channelPanning);
// Back to the start of the song with every channel silent.
void replayRestart(Replay* replay);
// Plays one tick: runs the row's commands, mixes into mixBuffer unless it is nullptr, advances.
// Returns the tick's length in frames.
int replayTick(Replay* replay, int32_t* mixBuffer, uint32_t muteMask);
// Frames until the song first returns to a row it played before; leaves the replay restarted.
uint64_t replaySongDuration(Replay* replay);

// channel_effects.cpp
void channelReset(ChannelState* channel, int panning);
// Reads the row's cell for channel at the first tick of a row (or when a note delay ends).
void channelStartRow(Replay* replay, int channelIndex, const ModuleNote& note);
// Runs the channel's effects for a later tick of the row.
void channelContinueRow(Replay* replay, int channelIndex);
// Runs the first-tick effects of the row's cell again, without its note and instrument, for a
// repetition of the row by a pattern delay (Protracker and Scream Tracker do; FastTracker 2 not).
void channelRepeatRowStart(Replay* replay, int channelIndex);
// Computes step and gains for this tick from period, volume, panning and the envelopes.
void channelUpdateOutput(Replay* replay, int channelIndex);

// mixer.cpp: adds frameCount stereo frames of every channel into mixBuffer (cleared first).
void mixChannels(Replay* replay, int32_t* mixBuffer, int frameCount, uint32_t muteMask);
