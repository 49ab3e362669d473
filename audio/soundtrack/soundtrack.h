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

// Frees the soundtrack and clears the record. Safe to call when nothing is loaded.
void soundtrackUnload();
