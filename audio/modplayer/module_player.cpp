// module_player.cpp -- the player handle: format detection, the checks every loaded module
// passes, and the state machine (empty, loaded, playing) in front of the replay.
#include "audio/modplayer/module_player.h"

#include <cstring>
#include <new>

#include "audio/modplayer/module.h"
#include "audio/modplayer/module_loaders.h"
#include "audio/modplayer/replay.h"

// Keeps one module per handle and lets each call through only in the state it needs; a call out of
// turn gets wrongState, 0, -1 or nullptr, or does nothing. A load picks a loader, checks what it
// filled in, and frees it all again on refusal. Starting adds a replay that works on the handle's
// own module, so the module has to outlive the replay. Ending drops the replay but keeps the
// module, which can then be started again without a new load. Nothing here locks, so calls on one
// handle must not overlap.
enum class ModulePlayerState { empty, loaded, playing };

struct ModulePlayer {
    ModulePlayerState state;
    ModuleData module;       // valid from loaded on
    Replay* replay;          // valid while playing
};

namespace {

void copyErrorText(char* errorText, const char* text) {
    if (!errorText) return;
    // strncpy writes no terminator when the text fills the space, hence the explicit one in the
    // last byte.
    std::strncpy(errorText, text, modulePlayerErrorTextSize - 1);
    errorText[modulePlayerErrorTextSize - 1] = '\0';
}

// XM carries its signature at the start, S3M at byte 44; anything else must be a MOD.
const char* loadAnyFormat(const ModuleBytes& file, ModuleData* module) {
    if (file.has(0, 16) && std::memcmp(file.data, "Extended Module:", 16) == 0) return loadXmModule(file, module);
    if (file.has(44, 4) && std::memcmp(file.data + 44, "SCRM", 4) == 0) return loadS3mModule(file, module);
    // MOD has no signature to test here, so unknown files end up with its refusals: under 1084
    // bytes moduleErrorInvalid, otherwise usually moduleErrorModTag.
    return loadModModule(file, module);
}

// What the replay relies on, checked once whatever the loader: channels, patterns, and an order
// it can reach from the start (before any S3M end marker, which would send it back to 0).
const char* checkLoadedModule(const ModuleData* module) {
    if (module->channelCount < 1 || module->channelCount > moduleMaxChannels) return moduleErrorInvalid;
    if (module->patternCount < 1 || module->orderCount < 1) return moduleErrorInvalid;
    for (int p = 0; p < module->patternCount; ++p) {
        const ModulePattern& pattern = module->patterns[p];
        if (!pattern.notes || pattern.rowCount < 1 || pattern.rowCount > moduleMaxRows) return moduleErrorInvalid;
    }
    for (int i = 0; i < module->orderCount; ++i) {
        int pattern = module->orders[i];
        if (module->format == ModuleFormat::s3m && pattern == moduleOrderEnd) break;
        if (module->format == ModuleFormat::s3m && pattern == moduleOrderSkip) continue;
        // One playable entry is enough. With 3 patterns, S3M orders 254, 7, 2 pass: the marker is
        // skipped, 7 is out of range, 2 is accepted. Orders 255, 0 are refused, as the search
        // stops at the marker.
        if (pattern < module->patternCount) return nullptr;
    }
    return moduleErrorInvalid;
}

}  // namespace

ModulePlayer* modulePlayerCreate() {
    // The braces zero every field, which gives the empty state and the null pointers that
    // moduleDataFree tests.
    ModulePlayer* player = new (std::nothrow) ModulePlayer{};
    return player;
}

void modulePlayerFree(ModulePlayer* player) {
    if (!player) return;
    // The struct has no destructor, so delete alone would leak the replay and the module's arrays.
    modulePlayerRelease(player);
    delete player;
}

ModulePlayerResult modulePlayerLoad(ModulePlayer* player, const void* data, uint32_t length,
                                    char errorText[modulePlayerErrorTextSize]) {
    // Comes before the argument checks so that a buffer passed in is written on every return path.
    copyErrorText(errorText, "");
    if (!player || !data || length == 0) return ModulePlayerResult::invalidArgument;
    // Loading over a held module would overwrite the pointers to its arrays and leak them.
    if (player->state != ModulePlayerState::empty) return ModulePlayerResult::wrongState;
    ModuleBytes file{static_cast<const uint8_t*>(data), length};
    const char* refusal = loadAnyFormat(file, &player->module);
    if (!refusal) refusal = checkLoadedModule(&player->module);
    if (refusal) {
        // A loader may have stopped halfway; this also clears the record, so the player stays
        // empty and can try another file.
        moduleDataFree(&player->module);
        copyErrorText(errorText, refusal);
        // Compares addresses, not text: loaders must return the shared constant itself, not a
        // literal with the same words.
        return refusal == moduleErrorOutOfMemory ? ModulePlayerResult::outOfMemory : ModulePlayerResult::badModule;
    }
    player->state = ModulePlayerState::loaded;
    return ModulePlayerResult::ok;
}

void modulePlayerRelease(ModulePlayer* player) {
    if (!player) return;
    // The replay goes first because it reads the module's data through pointers.
    modulePlayerEnd(player);
    moduleDataFree(&player->module);
    player->state = ModulePlayerState::empty;
}

int modulePlayerChannelCount(const ModulePlayer* player) {
    if (!player || player->state == ModulePlayerState::empty) return 0;
    return player->module.channelCount;
}

uint8_t* modulePlayerChannelPanning(ModulePlayer* player) {
    if (!player || player->state == ModulePlayerState::empty) return nullptr;
    // Points into the handle, so it must not be used after modulePlayerFree. Start hands this same
    // array to replayInit, so values edited between load and start are the ones it gets.
    return player->module.channelPanning;
}

ModulePlayerResult modulePlayerStart(ModulePlayer* player, int sampleRate, bool interpolation) {
    if (!player || sampleRate < modulePlayerMinRate || sampleRate > modulePlayerMaxRate) {
        return ModulePlayerResult::invalidArgument;
    }
    if (player->state != ModulePlayerState::loaded) return ModulePlayerResult::wrongState;
    player->replay = new (std::nothrow) Replay;
    // The state is still loaded here, so a failed start can simply be repeated.
    if (!player->replay) return ModulePlayerResult::outOfMemory;
    replayInit(player->replay, &player->module, sampleRate, interpolation, player->module.channelPanning);
    player->state = ModulePlayerState::playing;
    return ModulePlayerResult::ok;
}

void modulePlayerEnd(ModulePlayer* player) {
    if (!player || player->state != ModulePlayerState::playing) return;
    delete player->replay;
    player->replay = nullptr;
    player->state = ModulePlayerState::loaded;
}

uint64_t modulePlayerSongDuration(ModulePlayer* player) {
    if (!player || player->state != ModulePlayerState::playing) return 0;
    return replaySongDuration(player->replay);
}

int modulePlayerMixBufferLength(int sampleRate) {
    // The longest tick (tempo 32) is rate * 5 / 64 frames of two values; the rest is headroom.
    return (sampleRate * 5 / 64) * 4 + 260;
}

int modulePlayerCurrentOrder(const ModulePlayer* player) {
    // -1 rather than 0, because 0 is a real song position.
    if (!player || player->state != ModulePlayerState::playing) return -1;
    return player->replay->order;
}

int modulePlayerCurrentRow(const ModulePlayer* player) {
    if (!player || player->state != ModulePlayerState::playing) return -1;
    return player->replay->row;
}

int modulePlayerMixTick(ModulePlayer* player, int32_t* mixBuffer, uint32_t muteMask) {
    if (!player || !mixBuffer || player->state != ModulePlayerState::playing) return 0;
    // mixChannels takes bit c of such a mask for channel c: 5 mutes channels 0 and 2, and channels
    // from 32 up cannot be muted.
    return replayTick(player->replay, mixBuffer, muteMask);
}

ModulePlayerResult modulePlayerChannelState(const ModulePlayer* player, int channel,
                                            ModulePlayerChannelState* state) {
    if (!player || !state) return ModulePlayerResult::invalidArgument;
    if (player->state != ModulePlayerState::playing) return ModulePlayerResult::wrongState;
    if (channel < 0 || channel >= player->module.channelCount) return ModulePlayerResult::invalidArgument;
    const ChannelState& playing = player->replay->channels[channel];
    // The mixer tests these same two fields, but also muting and channelSilent, so a muted channel
    // can still be reported as sounding.
    state->sounding = playing.playing && playing.sample;
    state->key = playing.key;
    state->instrument = playing.instrumentNumber;
    state->frequency = playing.heardFrequency;
    // Drops the 32 fraction bits, leaving a whole frame index into the stored sample, where
    // ping-pong loops are already unrolled.
    state->position = uint32_t(playing.heardPosition >> samplePositionShift);
    state->volume = playing.heardVolume;
    state->panning = playing.heardPanning;
    return ModulePlayerResult::ok;
}
