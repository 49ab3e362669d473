// music_poll.cpp -- the music position for the stage conditions, and timed holds.
#include "demo/timeline/music_poll.h"

#include "audio/soundtrack/soundtrack.h"
#include "demo/frame/demo_control.h"
#include "demo/frame/pacing.h"

MusicPosition musicPosition;

void beginMusicPolling()
{
    musicPosition = MusicPosition{0, 0, 0xFFFFFFFF, 0, 0};
}

uint64_t hiddenSongPosition()
{
    // Also 0 once stopRunMusic() has cleared songPlaying.
    return musicPosition.songPlaying ? hiddenClockSamples() - musicPosition.songStartSamples : 0;
}

void pollMusic()
{
    if (demoControl.recordingMode != 0 || framePacing.hidden) {
        if (framePacing.framesHandedOff == musicPosition.lastPolledFrame)
            waitRetrace();
        // Stored after the wait, so a hand-off made there is not taken for a new frame by the next
        // poll.
        musicPosition.lastPolledFrame = framePacing.framesHandedOff;
    }
    servicePauseAndQuit();
    const uint32_t sync = framePacing.hidden ? musicSyncValueAt(hiddenSongPosition()) : musicSyncValue();
    // A sync value of 0x22000001 gives order 1 and row 34; bits 16 to 23 are dropped.
    musicPosition.musicOrder = sync & 0xFFFF;
    musicPosition.musicRow = sync >> 24;
}

void holdMs(uint32_t milliseconds)
{
    // The loop body runs before the first test, so even holdMs(0) takes one idle slice;
    // musicPosition is not refreshed here.
    const uint32_t start = runTimeMs();
    do {
        idleSlice();
        if (demoControl.recordingMode != 0 || framePacing.hidden)
            waitRetrace();
    } while (int32_t(runTimeMs() - start) < int32_t(milliseconds)); // signed: survives the clock's wrap
}
