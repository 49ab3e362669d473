// music_poll.h -- where the soundtrack is, as the timeline's stage conditions read it, and the
// timed holds between stages.
//
// USAGE (demo thread only)
//   At the start of every run: beginMusicPolling().
//   A stage loop:   do { draw a frame; pollMusic(); } while (!musicReached(order, row));
//   A beat:         do { ...; pollMusic(); } while (!musicRowReached(row));
//   A pause:        holdMs(143);
//
// pollMusic() is the loop's contact with the outside world: it serves pause and quit (a quit
// does not return) and reads musicSyncValue() into musicPosition. Without a soundtrack the sync
// value is 0xFFFFFFFF, which satisfies every condition, so the timeline runs straight through.
//
// RECORDING MODE
//   Time moves only with hand-offs. A poll that finds no hand-off since the previous poll hands
//   off the current frame again, so a stage that waits without drawing still ends.
#pragma once

#include <cstdint>

struct MusicPosition {
    uint32_t musicOrder;      // order being played: bits 0..15 of the sync value
    uint32_t musicRow;        // row being played: bits 24..31 (the row's fraction is not used)
    uint32_t lastPolledFrame; // framesHandedOff at the previous poll; 0xFFFFFFFF before the first
    uint32_t songPlaying;     // unseen run: the song has started and not stopped
    uint64_t songStartSamples; // unseen run: its clock when the song started
};

// A place in the song: order and row.
struct MusicMark {
    uint32_t order;
    uint32_t row;
};

extern MusicPosition musicPosition;

void beginMusicPolling();
void pollMusic();

// Where the song is in sample frames on the unseen run's clock (0 before it starts).
uint64_t hiddenSongPosition();

// Both parts at or past the mark, each tested on its own (order >= o and row >= r).
inline bool musicReached(MusicMark mark)
{
    return musicPosition.musicOrder >= mark.order && musicPosition.musicRow >= mark.row;
}

inline bool musicRowReached(uint32_t row)
{
    return musicPosition.musicRow >= row;
}

// Lets milliseconds of demo time pass without handing off a frame (the screen keeps its last
// one); in recording mode each slice hands off a frame, since time moves only with hand-offs.
void holdMs(uint32_t milliseconds);
