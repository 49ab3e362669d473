// soundtrack.h -- the song, rendered once to PCM, and the row table the timeline follows.
//
// At start-up the module is replayed tick by tick into 16-bit stereo PCM at 44,100 frames per
// second, and every tick's first sample frame is noted with the order and row being played.
// While the song plays, musicSyncValue() turns the playing position into the order, the row and
// the fraction of the row played. One process-wide Soundtrack, guarded by the audio lock.
#pragma once

#include <cstdint>

struct RowMark {
    uint64_t startFrame; // first sample frame of the tick
    int32_t order;       // order-list position when the tick started
    int32_t row;         // pattern row when the tick started
};

struct Soundtrack {
    int16_t* pcm = nullptr;      // interleaved left, right; 4 bytes per sample frame; owned
    uint32_t lengthBytes = 0;    // bytes of pcm filled; 0 means nothing is loaded
    uint32_t capacityBytes = 0;  // size of pcm: the song's duration in frames x 4
    RowMark* rows = nullptr;     // one entry per tick, in playing order; owned
    uint32_t rowCount = 0;
    uint32_t rowCapacity = 0;    // 1,024 at first, doubled when full
    uint32_t sampleRate = 0;     // frames per second the song was rendered at
};

extern Soundtrack soundtrack;

// Longest song accepted, in seconds.
constexpr uint32_t kSoundtrackMaxSeconds = 600;
// musicSyncValue() without a soundtrack.
constexpr uint32_t kNoMusicSync = 0xFFFFFFFF;

// Replaces any loaded soundtrack with the module at data (MOD, S3M or XM), rendered at the
// output's sample rate. User interface thread, after audioOpen. False when the output was never
// opened, the module is refused, its duration is 0 or over ten minutes, memory runs out, the
// player overruns the duration it announced, or the recorder refuses the song; nothing is then
// loaded.
bool soundtrackLoad(const void* data, uint32_t length);

// Renders the module into soundtrack (audio lock held, record empty): PCM with the stereo image
// narrowed to 80 %, clipped to 16 bits, and one RowMark per tick. The module and its replay exist
// only during the call.
bool renderSoundtrack(const void* data, uint32_t length, uint32_t sampleRate);

// One channel's default panning with the stereo image narrowed to 80 %: 128 + (pan - 128) x 0.8,
// truncated toward the centre. Hard left and right become 26 and 229; the centre stays 128.
uint8_t narrowStereoPan(uint8_t pan);

// Frees the soundtrack and clears the record. Safe to call when nothing is loaded.
void soundtrackUnload();

// 1: bits 16..31 of the sync value hold the row. 256: bits 24..31 hold the row and bits 16..23
// the fraction of it already played. False, changing nothing, for any other value.
bool setSyncResolution(uint32_t resolution);

// Where the music is: order in bits 0..15, row and fraction above (see setSyncResolution).
// Demo thread, once per frame. kNoMusicSync without an opened output or a soundtrack.
uint32_t musicSyncValue();

// The sync value the song would give at a position in sample frames, whatever is playing: what
// a run that is not heard (one played ahead to find where its scenes start) reads.
uint32_t musicSyncValueAt(uint64_t position);
