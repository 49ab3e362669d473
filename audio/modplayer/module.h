// module.h -- the loaded form of a MOD, S3M or XM module, shared by the three loaders and the
// replay. Every format is converted into this one layout at load time, so that the replay never
// looks at file bytes:
//
//   ModuleData
//     orders[orderCount]            pattern number per song position (S3M keeps 254 "skip" and
//                                   255 "end of song" markers; entries past patternCount are skipped)
//     patterns[patternCount]        rows x channelCount ModuleNote cells, row-major
//     instruments[instrumentCount]  XM instruments; MOD and S3M get one instrument per sample
//     samples[sampleCount]          16-bit sample data, ping-pong loops unrolled, one guard frame
//
// Nothing here is Windows-specific; the loaders fill it and moduleDataFree() releases it.
#pragma once

#include <cstdint>

enum class ModuleFormat : uint8_t { mod, s3m, xm };

constexpr int moduleMaxChannels = 64;     // two-digit MOD tags and XM headers allow up to 64 here
constexpr int moduleMaxOrders = 256;      // one byte per song position
constexpr int moduleMaxRows = 256;        // XM patterns have 1..256 rows; MOD and S3M 64
constexpr int moduleMaxEnvelopePoints = 12;

// Key values of ModuleNote::key besides the notes 1..120 (1 = C-0, 49 = C-4, the note that
// plays a sample at its own rate).
constexpr uint8_t moduleKeyNone = 0;
constexpr uint8_t moduleKeyOff = 254;     // XM note 97: releases the instrument
constexpr uint8_t moduleKeyCut = 255;     // S3M "^^": silences the channel at once

// S3M order list markers.
constexpr uint8_t moduleOrderSkip = 254;
constexpr uint8_t moduleOrderEnd = 255;

struct ModuleNote {
    uint8_t key;         // moduleKeyNone, 1..120, moduleKeyOff or moduleKeyCut
    uint8_t instrument;  // 0 = none, else 1-based instrument number
    uint8_t volume;      // XM volume column byte; S3M volumes are stored as 0x10 + volume; 0 = none
    uint8_t effect;      // MOD and XM: effect number 0..35 (0 with parameter 0 = none);
                         // S3M: command letter number, 1 = A .. 26 = Z, 0 = none
    uint8_t parameter;   // effect parameter byte
};

struct ModulePattern {
    uint16_t rowCount;   // 1..256
    ModuleNote* notes;   // rowCount * channelCount cells, row-major; owned
};

struct ModuleEnvelope {
    uint16_t pointTick[moduleMaxEnvelopePoints];  // tick of each point, increasing
    uint8_t pointValue[moduleMaxEnvelopePoints];  // 0..64 (panning: 32 = centre)
    uint8_t pointCount;                           // 0..12
    uint8_t sustainPoint, loopStartPoint, loopEndPoint; // point indices, below pointCount
    bool enabled, sustainEnabled, loopEnabled;
};

struct ModuleSample {
    int16_t* data;          // length + 1 frames: the last is a guard frame for interpolation
                            // (the loop start frame for looped samples, else 0); owned
    uint32_t length;        // playable frames; for looped samples loopStart + loopLength
    uint32_t loopStart;     // first frame of the loop
    uint32_t loopLength;    // frames in the loop; 0 = no loop (ping-pong loops are stored unrolled)
    uint32_t middleCRate;   // S3M: playback rate of C-4 in Hz (c2spd); 0 for MOD and XM
    uint8_t volume;         // default volume 0..64
    uint8_t panning;        // XM default panning 0..255
    int8_t finetune;        // 1/128 semitone steps (MOD finetune nibbles are stored times 16)
    int8_t relativeNote;    // XM: semitones added to the played note
};

struct ModuleInstrument {
    uint8_t sampleOfNote[96];   // XM: sample index within this instrument per note; MOD/S3M: 0
    uint16_t firstSample;       // index of the instrument's first sample in ModuleData::samples
    uint16_t sampleCount;       // samples belonging to the instrument (0 = silent instrument)
    ModuleEnvelope volumeEnvelope;
    ModuleEnvelope panningEnvelope;
    uint16_t fadeout;           // volume lost per tick after key-off, in 1/65536
    uint8_t vibratoType;        // auto-vibrato waveform: 0 sine, 1 square, 2 ramp down, 3 ramp up
    uint8_t vibratoSweep;       // ticks until the auto-vibrato reaches its depth
    uint8_t vibratoDepth;       // auto-vibrato depth, 0..15
    uint8_t vibratoRate;        // auto-vibrato phase step per tick, in 1/256 cycle
};

struct ModuleData {
    ModuleFormat format;
    uint16_t channelCount;                    // 1..64
    uint8_t channelPanning[moduleMaxChannels];// default panning, 0 left .. 128 centre .. 255 right
    bool channelSilent[moduleMaxChannels];    // S3M AdLib or disabled channels: effects run, no sound
    uint16_t orderCount;                      // 1..256
    uint8_t orders[moduleMaxOrders];
    uint16_t restartOrder;                    // where the song continues after its last order
    uint16_t patternCount;
    ModulePattern* patterns;                  // owned
    uint16_t instrumentCount;
    ModuleInstrument* instruments;            // owned
    uint16_t sampleCount;
    ModuleSample* samples;                    // owned
    uint8_t initialSpeed;                     // ticks per row, 1..31 (S3M up to 255)
    uint8_t initialTempo;                     // 32..255; a tick lasts 2.5 / tempo seconds
    uint8_t initialGlobalVolume;              // 0..64
    bool linearPeriods;                       // XM linear frequency table, else Amiga periods
    bool fastVolumeSlides;                    // S3M: volume slides also on the first tick
    bool amigaLimits;                         // MOD ("M.K.", "M!K!") and S3M "Amiga limits":
                                              // slides kept in Protracker's period range
    bool sevenBitPanning;                     // MOD: 8xx runs 00..80 (A4 = surround)
};

// Releases everything a loader allocated and clears the record; safe to call twice.
void moduleDataFree(ModuleData* module);
