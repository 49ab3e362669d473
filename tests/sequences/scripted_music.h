// scripted_music.h -- a stand-in for the soundtrack's musicSyncValue(): the song position the
// sequence tests want, one value per poll, and a look at the screen at every poll.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct ScriptedMusic {
    std::vector<uint32_t> syncValues; // returned one per call; the last repeats
    uint32_t calls = 0;
    std::function<void()> onPoll;     // runs at every call, before the value is returned

    void reset() { *this = ScriptedMusic{}; }
    // Appends `count` polls at order and row.
    void at(uint32_t order, uint32_t row, uint32_t count = 1)
    {
        for (uint32_t i = 0; i < count; ++i)
            syncValues.push_back(order | row << 24);
    }
};

extern ScriptedMusic scriptedMusic;
