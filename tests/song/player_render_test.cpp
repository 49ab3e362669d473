// The finished soundtrack as the program plays it: rendered whole by the module player, with the
// stereo image narrowed to 80 % as the soundtrack loader does. No note starts with a click, the
// mix never leaves the 16-bit range, and it is as loud as libxmp plays the same song.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/modplayer/module_player.h"
#include "tools/songgen/song_render.h"
#include "tools/songgen/soundtrack.h"

namespace {

constexpr int rate = 44100;
constexpr int rampFrames = 64;      // the mixer's volume ramp
constexpr int outputRange = 16384;  // a full-scale sample at gain 1.0 on one side

struct PlayerRender {
    std::vector<int32_t> mix;        // interleaved left, right, before any clipping
    // Per tick: first frame, and for the channel followed, whether it sounded and how loudly.
    struct Tick {
        size_t frame;
        bool sounding;
        int volume, panning;
    };
    std::vector<Tick> ticks;
};

// Renders the song once; with solo >= 0 only that channel is heard and its state is recorded.
PlayerRender renderWithPlayer(const std::vector<uint8_t>& module, int solo) {
    PlayerRender render;
    ModulePlayer* player = modulePlayerCreate();
    char errorText[modulePlayerErrorTextSize];
    EXPECT_EQ(modulePlayerLoad(player, module.data(), uint32_t(module.size()), errorText), ModulePlayerResult::ok) << errorText;
    uint8_t* panning = modulePlayerChannelPanning(player);
    for (int c = 0; c < modulePlayerChannelCount(player); ++c) panning[c] = uint8_t(128 + (panning[c] * 80 - 10240) / 100);
    EXPECT_EQ(modulePlayerStart(player, rate, true), ModulePlayerResult::ok);
    const uint64_t duration = modulePlayerSongDuration(player);
    std::vector<int32_t> mix(size_t(modulePlayerMixBufferLength(rate)));
    const uint32_t muteMask = solo < 0 ? 0 : ~(uint32_t(1) << solo);
    size_t frames = 0;
    while (frames < duration) {
        const int n = modulePlayerMixTick(player, mix.data(), muteMask);
        if (n <= 0) break;
        render.mix.insert(render.mix.end(), mix.begin(), mix.begin() + 2 * n);
        ModulePlayerChannelState state{};
        if (solo >= 0) modulePlayerChannelState(player, solo, &state);
        render.ticks.push_back({frames, state.sounding, state.volume, state.panning});
        frames += size_t(n);
    }
    modulePlayerFree(player);
    return render;
}

// A note that starts on a silent channel must fade in from silence over the volume ramp: frame i
// of the ramp can be at most (i + 1) / 64 of the note's own gain. A ramp from any other gain is a
// click: a burst of the new note at the level the channel had before it fell silent.
TEST(SongPlayback, EveryNoteOnASilentChannelFadesInFromSilence) {
    const std::vector<uint8_t> module = composeSoundtrack();
    ASSERT_EQ(module.size(), soundtrackModuleBytes);
    int notesChecked = 0;
    for (int channel = 0; channel < 12; ++channel) {
        const PlayerRender render = renderWithPlayer(module, channel);
        int clicks = 0;
        for (size_t t = 1; t < render.ticks.size(); ++t) {
            const PlayerRender::Tick& tick = render.ticks[t];
            if (render.ticks[t - 1].sounding || !tick.sounding) continue;
            ++notesChecked;
            // The gain of each side as the mixer computes it, one volume step generous.
            const int right = tick.panning == 255 ? 256 : tick.panning;
            const double gain[2] = {(tick.volume + 1) / 64.0 * (256 - right) / 256, (tick.volume + 1) / 64.0 * right / 256};
            for (int i = 0; i < rampFrames; ++i) {
                for (int side = 0; side < 2; ++side) {
                    const double value = std::abs(render.mix[2 * (tick.frame + size_t(i)) + size_t(side)]);
                    if (value > outputRange * gain[side] * (i + 1) / rampFrames + 2) {
                        ++clicks;
                        i = rampFrames;
                        break;
                    }
                }
            }
        }
        EXPECT_EQ(clicks, 0) << "channel " << channel;
    }
    EXPECT_GT(notesChecked, 1000);
}

// Root mean square of both sides of the unclipped mix over the whole song.
double mixLevel(const PlayerRender& render) {
    double sum = 0;
    for (int32_t value : render.mix) sum += double(value) * value;
    return std::sqrt(sum / double(render.mix.size()));
}

// The loudness the song had before the mixer took the references' headroom (a channel at full
// volume gave full scale then, half of it now): 8,796, the level of that mix measured as
// mixLevel() does, with the song of that time (order 0 of 64 rows; it clipped 5,696 samples).
// The song's own volumes and samples bring back 5 of the 6 dB: level is carried by the tones that
// hold it best for their peaks (a saturated bass at full volume, a squarer pad), while the drums,
// whose peaks meet the held tones' on the beat, are no longer bent flat.
TEST(SongPlayback, IsNearlyAsLoudAsBeforeTheMixHadHeadroomWithoutClipping) {
    constexpr double levelBeforeHeadroom = 8796.0;
    constexpr double allowedShortfallDb = 1.0;
    const PlayerRender ours = renderWithPlayer(composeSoundtrack(), -1);
    int32_t peak = 0;
    for (int32_t value : ours.mix) peak = std::max(peak, std::abs(value));
    EXPECT_LE(peak, 32767);
    const double level = mixLevel(ours);
    EXPECT_GT(20 * std::log10(level / levelBeforeHeadroom), -allowedShortfallDb) << "level " << level;
    EXPECT_LT(20 * std::log10(level / levelBeforeHeadroom), 1.0) << "level " << level;
}

TEST(SongPlayback, NeverClipsAndIsAsLoudAsLibxmpPlaysIt) {
    const std::vector<uint8_t> module = composeSoundtrack();
    const PlayerRender ours = renderWithPlayer(module, -1);
    int32_t peak = 0;
    double sum = 0;
    for (int32_t value : ours.mix) {
        peak = std::max(peak, std::abs(value));
        sum += double(value) * value;
    }
    EXPECT_LE(peak, 32767);
    SongRender reference;
    std::string error;
    ASSERT_TRUE(songRenderWithXmp(module, rate, reference, error)) << error;
    double referenceSum = 0;
    for (int16_t value : reference.pcm) referenceSum += double(value) * value;
    const double ourLevel = std::sqrt(sum / double(ours.mix.size()));
    const double referenceLevel = std::sqrt(referenceSum / double(reference.pcm.size()));
    EXPECT_NEAR(20 * std::log10(ourLevel / referenceLevel), 0.0, 1.0) << "ours " << ourLevel << ", libxmp " << referenceLevel;
}

}  // namespace
