// replay.cpp -- the sequencer: which row of which pattern plays at each tick, and for how long.
//
// A row lasts speed ticks, times 1 + the pattern delay; a tick lasts rate * 5 / (2 * tempo)
// frames. The flow commands of a row (break, jump, pattern loop, pattern delay) are collected
// while its first tick is read and take effect when the row ends. The rules follow the trackers
// that wrote each format, as libxmp replays them (the timing tests compare every tick with it):
//   - a break names its row in decimal digits; a row past the end of the pattern means row 0;
//   - a jump cancels the break row of lower channels, a break in a higher channel sets it again;
//   - a jump or a running off the order list lands on the restart order; orders naming missing
//     patterns (and S3M "skip" markers) are passed over; the S3M "end" marker restarts the song;
//   - pattern loops keep one start row and counter per channel; when several channels loop back
//     in one row the last one wins; Scream Tracker moves the start behind a finished loop, and
//     FastTracker 2 also makes its loop start the row the next pattern begins at;
//   - Scream Tracker keeps the first pattern delay of a row, the others the last one;
//   - Protracker skips one more row when a break ends a delayed row.
#include "audio/modplayer/replay.h"

#include <cstring>

namespace {

constexpr int s3mCommand(char letter) { return letter - 'A' + 1; }

bool orderIsPlayable(const ModuleData* module, int order) {
    int pattern = module->orders[order];
    if (module->format == ModuleFormat::s3m && pattern >= moduleOrderSkip) return false;
    return pattern < module->patternCount;
}

bool orderIsEndMarker(const ModuleData* module, int order) {
    return module->format == ModuleFormat::s3m && module->orders[order] == moduleOrderEnd;
}

int rowsOfOrder(const Replay* replay) {
    return replay->module->patterns[replay->module->orders[replay->order]].rowCount;
}

// Moves to the next playable order (order + 1 when no jump is pending) and to the break row.
void nextOrder(Replay* replay) {
    const ModuleData* module = replay->module;
    do {
        ++replay->order;
        if (replay->order >= module->orderCount || orderIsEndMarker(module, replay->order)) {
            int restart = module->restartOrder;
            replay->order = orderIsPlayable(module, restart) ? restart : 0;
        }
    } while (!orderIsPlayable(module, replay->order));
    replay->row = replay->breakRow < rowsOfOrder(replay) ? replay->breakRow : 0;
    replay->breakRow = 0;
    replay->tick = 0;
}

void nextRow(Replay* replay) {
    replay->tick = 0;
    replay->patternDelay = 0;
    if (replay->breakPending) {
        replay->breakPending = false;
        if (replay->jumpOrder >= 0) {
            replay->order = replay->jumpOrder - 1;
            replay->jumpOrder = -1;
        }
        nextOrder(replay);
        return;
    }
    // A loop that was cut short by a break in the same row jumps back at the next row end.
    if (replay->loopChannel) {
        replay->row = replay->loops[replay->loopChannel - 1].startRow - 1;
        replay->loopChannel = 0;
    }
    ++replay->row;
    if (replay->row >= rowsOfOrder(replay)) nextOrder(replay);
}

void advanceTick(Replay* replay) {
    ++replay->tick;
    if (replay->tick < replay->speed * (1 + replay->patternDelay)) return;
    // Protracker quirk: a break during a pattern delay skips the first row of the next pattern
    // too (seen in corruption.mod order 1D, and in Protracker 2.3 itself).
    if (replay->module->format == ModuleFormat::mod && replay->patternDelay && replay->breakPending) {
        nextRow(replay);
    }
    nextRow(replay);
}

void setTempo(Replay* replay, int tempo) { replay->tempo = tempo < 32 ? 32 : tempo > 255 ? 255 : tempo; }

void patternLoop(Replay* replay, int channel, int count) {
    LoopState& loop = replay->loops[channel];
    if (count == 0) {
        loop.startRow = replay->row;
        if (replay->module->format == ModuleFormat::xm) replay->breakRow = replay->row;
        return;
    }
    if (loop.remaining) {
        if (--loop.remaining) {
            replay->loopChannel = channel + 1;
        } else {
            --replay->activeLoops;
            if (replay->module->format == ModuleFormat::s3m) loop.startRow = replay->row + 1;
        }
    } else {
        loop.remaining = count;
        ++replay->activeLoops;
        replay->loopChannel = channel + 1;
    }
}

// The commands of a cell that steer the song rather than the channel.
void flowCommand(Replay* replay, int channel, const ModuleNote& note) {
    int parameter = note.parameter, high = parameter >> 4, low = parameter & 15;
    if (replay->module->format == ModuleFormat::s3m) {
        switch (note.effect) {
        case s3mCommand('A'):
            if (parameter) replay->speed = parameter;
            break;
        case s3mCommand('B'):
            replay->breakPending = true;
            replay->jumpOrder = parameter;
            replay->breakRow = 0;
            break;
        case s3mCommand('C'):
            replay->breakPending = true;
            replay->breakRow = high * 10 + low;
            break;
        case s3mCommand('S'):
            if (high == 0xB) patternLoop(replay, channel, low);
            if (high == 0xE && replay->patternDelay == 0) replay->patternDelay = low;
            break;
        case s3mCommand('T'):
            if (parameter >= 0x20) setTempo(replay, parameter);
            break;
        default:
            break;
        }
        return;
    }
    switch (note.effect) {
    case 0xB:
        replay->breakPending = true;
        replay->jumpOrder = parameter;
        replay->breakRow = 0;
        break;
    case 0xD:
        replay->breakPending = true;
        replay->breakRow = high * 10 + low;
        break;
    case 0xE:
        if (high == 0x6) patternLoop(replay, channel, low);
        if (high == 0xE) replay->patternDelay = low;
        break;
    case 0xF:
        if (parameter == 0) break;
        if (parameter < 0x20) replay->speed = parameter;
        else setTempo(replay, parameter);
        break;
    default:
        break;
    }
}

// Note delay: the cell is read this many ticks into the row (0 = at once).
int noteDelayOf(const ModuleData* module, const ModuleNote& note) {
    if (module->format == ModuleFormat::s3m) {
        return note.effect == s3mCommand('S') && note.parameter >> 4 == 0xD ? note.parameter & 15 : 0;
    }
    return note.effect == 0xE && note.parameter >> 4 == 0xD ? note.parameter & 15 : 0;
}

void readRow(Replay* replay) {
    const ModuleData* module = replay->module;
    const ModulePattern& pattern = module->patterns[module->orders[replay->order]];
    for (int c = 0; c < module->channelCount; ++c) {
        const ModuleNote& note = pattern.notes[replay->row * module->channelCount + c];
        ChannelState* channel = &replay->channels[c];
        int delay = noteDelayOf(module, note);
        channel->delayTicks = delay;
        if (delay) {
            // The speed of a delayed cell counts from the start of the row; the rest waits.
            channel->note = note;
            bool setsSpeed = module->format == ModuleFormat::s3m ? note.effect == s3mCommand('A')
                                                                 : note.effect == 0xF && note.parameter < 0x20;
            if (setsSpeed && note.parameter) replay->speed = note.parameter;
            channelContinueRow(replay, c);
            continue;
        }
        channelStartRow(replay, c, note);
        flowCommand(replay, c, note);
    }
}

}  // namespace

void replayInit(Replay* replay, const ModuleData* module, int sampleRate, bool interpolation,
                const uint8_t* channelPanning) {
    std::memset(replay, 0, sizeof *replay);
    replay->module = module;
    replay->sampleRate = sampleRate;
    replay->interpolation = interpolation;
    std::memcpy(replay->channelPanning, channelPanning, module->channelCount);
    replayRestart(replay);
}

void replayRestart(Replay* replay) {
    const ModuleData* module = replay->module;
    replay->speed = module->initialSpeed;
    replay->tempo = module->initialTempo;
    replay->globalVolume = module->initialGlobalVolume;
    replay->breakPending = false;
    replay->jumpOrder = -1;
    replay->breakRow = 0;
    replay->patternDelay = 0;
    replay->loopChannel = 0;
    replay->activeLoops = 0;
    std::memset(replay->loops, 0, sizeof replay->loops);
    std::memset(replay->playedRows, 0, sizeof replay->playedRows);
    for (int c = 0; c < moduleMaxChannels; ++c) channelReset(&replay->channels[c], replay->channelPanning[c]);
    replay->order = -1;
    nextOrder(replay);
}

int replayTick(Replay* replay, int32_t* mixBuffer, uint32_t muteMask) {
    const ModuleData* module = replay->module;
    if (replay->tick == 0) {
        readRow(replay);
    } else {
        // A pattern delay plays the row again from its first tick: Protracker and Scream Tracker
        // apply the cell's first-tick effects (fine slides, for one) once more each time.
        bool repeatsRowStart = module->format != ModuleFormat::xm && replay->tick % replay->speed == 0;
        for (int c = 0; c < module->channelCount; ++c) {
            ChannelState* channel = &replay->channels[c];
            if (channel->delayTicks && replay->tick == channel->delayTicks) {
                channel->delayTicks = 0;
                channelStartRow(replay, c, channel->note);
                flowCommand(replay, c, channel->note);
            } else if (repeatsRowStart && !channel->delayTicks) {
                channelRepeatRowStart(replay, c);
            } else {
                channelContinueRow(replay, c);
            }
        }
    }
    for (int c = 0; c < module->channelCount; ++c) channelUpdateOutput(replay, c);
    int frames = replay->sampleRate * 5 / (2 * replay->tempo);
    if (mixBuffer) mixChannels(replay, mixBuffer, frames, muteMask);
    advanceTick(replay);
    return frames;
}

uint64_t replaySongDuration(Replay* replay) {
    replayRestart(replay);
    // A song that never repeats a row still ends somewhere: an hour is far past any real song.
    const uint64_t limit = uint64_t(replay->sampleRate) * 3600;
    uint64_t frames = 0;
    while (frames < limit) {
        if (replay->tick == 0) {
            int bit = replay->order * moduleMaxRows + replay->row;
            uint64_t& word = replay->playedRows[bit >> 6];
            uint64_t mask = uint64_t(1) << (bit & 63);
            // Rows repeated by a running pattern loop are part of the song, not its end.
            if ((word & mask) && replay->activeLoops == 0) break;
            word |= mask;
        }
        frames += uint64_t(replayTick(replay, nullptr, 0));
    }
    replayRestart(replay);
    return frames;
}
