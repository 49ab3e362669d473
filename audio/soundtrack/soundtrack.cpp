// soundtrack.cpp -- the rendered song and its row table.
#include "audio/soundtrack/soundtrack.h"

#include "audio/output/audio_output.h"

#include <cstdlib>

Soundtrack soundtrack;

void soundtrackUnload()
{
    if (!audioOutputInitialised())
        return;
    enterAudioLock();
    resetOutput();
    std::free(soundtrack.pcm);
    std::free(soundtrack.rows);
    soundtrack = Soundtrack{};
    leaveAudioLock();
}
