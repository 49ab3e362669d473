// scripted_music.cpp -- musicSyncValue() for the native sequence tests.
#include "tests/sequences/scripted_music.h"

#include "audio/soundtrack/soundtrack.h"

ScriptedMusic scriptedMusic;

uint32_t musicSyncValue()
{
    if (scriptedMusic.onPoll)
        scriptedMusic.onPoll();
    const uint32_t call = scriptedMusic.calls++;
    if (scriptedMusic.syncValues.empty())
        return kNoMusicSync;
    return scriptedMusic.syncValues[call < scriptedMusic.syncValues.size() ? call : scriptedMusic.syncValues.size() - 1];
}

// The sequences never run unseen; the scripted values serve this too.
uint32_t musicSyncValueAt(uint64_t)
{
    return musicSyncValue();
}
