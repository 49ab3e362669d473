// Tick timing of the module player against libxmp: for every fixture module, the order and row
// of every tick, the length of every tick in frames and the song duration must equal libxmp's.
#include <gtest/gtest.h>
#include <xmp.h>

#include <vector>

#include "audio/modplayer/module_player.h"
#include "tests/modplayer/timing_fixtures.h"
#include "tools/songgen/soundtrack.h"

namespace {

// Each fixture is played first by libxmp, then by the module player at the same rate, and both
// runs come back as a Playback. The length of libxmp's tick list decides how many ticks the second
// run must produce, so the lists can be compared entry by entry. Tick lengths depend on the rate,
// which is why both players share this one constant.
constexpr int rate = 44100;

struct Tick {
    int order, row, frames;
    bool operator==(const Tick& other) const = default;
};

std::ostream& operator<<(std::ostream& out, const Tick& tick) {
    return out << "(order " << tick.order << ", row " << tick.row << ", " << tick.frames << " frames)";
}

struct Playback {
    std::vector<Tick> ticks;
    // In frames, not milliseconds, and without the ticks played after the loop.
    uint64_t duration = 0;
};

// Plays the song with libxmp until it loops, then `extra` more ticks.
Playback playWithLibxmp(const std::vector<uint8_t>& bytes, int extra) {
    Playback result;
    xmp_context context = xmp_create_context();
    EXPECT_EQ(xmp_load_module_from_memory(context, bytes.data(), long(bytes.size())), 0);
    EXPECT_EQ(xmp_start_player(context, rate, 0), 0);
    bool looped = false;
    int afterLoop = 0;
    // The cap ends the run for a song that libxmp never reports as looped.
    while (afterLoop < extra && result.ticks.size() < 200000) {
        if (xmp_play_frame(context) != 0) break;
        xmp_frame_info info;
        xmp_get_frame_info(context, &info);
        if (info.loop_count > 0) looped = true;
        if (looped) ++afterLoop;
        else result.duration += uint64_t(info.buffer_size / 4);
        // The buffer size is in bytes; 16-bit stereo takes 4 bytes a frame. At tempo 125 a tick is
        // 3,528 bytes, or 882 frames.
        result.ticks.push_back({info.pos, info.row, info.buffer_size / 4});
    }
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
    return result;
}

Playback playWithOurs(const std::vector<uint8_t>& bytes, size_t tickCount) {
    Playback result;
    ModulePlayer* player = modulePlayerCreate();
    char errorText[modulePlayerErrorTextSize];
    EXPECT_EQ(modulePlayerLoad(player, bytes.data(), uint32_t(bytes.size()), errorText), ModulePlayerResult::ok) << errorText;
    EXPECT_EQ(modulePlayerStart(player, rate, true), ModulePlayerResult::ok);
    result.duration = modulePlayerSongDuration(player);
    std::vector<int32_t> mix(size_t(modulePlayerMixBufferLength(rate)));
    while (result.ticks.size() < tickCount) {
        // Read before mixing, to name the tick about to be mixed. libxmp's info is read after its
        // play call and names the tick just played.
        int order = modulePlayerCurrentOrder(player), row = modulePlayerCurrentRow(player);
        int frames = modulePlayerMixTick(player, mix.data(), 0);
        result.ticks.push_back({order, row, frames});
    }
    modulePlayerFree(player);
    return result;
}

class TimingAgainstLibxmp : public testing::TestWithParam<TimingFixture> {};

TEST_P(TimingAgainstLibxmp, EveryTickAndTheDurationMatch) {
    const TimingFixture& fixture = GetParam();
    Playback reference = playWithLibxmp(fixture.bytes, 300);
    // At most 300 ticks come from after the loop, so a longer list proves that the first pass was
    // played too. Without this, a failed load would compare two empty lists and find them equal.
    ASSERT_GT(reference.ticks.size(), 300u) << "libxmp did not play the fixture";
    Playback ours = playWithOurs(fixture.bytes, reference.ticks.size());
    EXPECT_EQ(ours.duration, reference.duration);
    for (size_t i = 0; i < reference.ticks.size(); ++i) {
        // Stops at the first difference, because one wrong row length shifts the ticks behind it.
        ASSERT_EQ(ours.ticks[i], reference.ticks[i]) << "tick " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TimingAgainstLibxmp, testing::ValuesIn(timingFixtures()),
                         [](const testing::TestParamInfo<TimingFixture>& info) { return info.param.name; });

// The production's own song, exactly as the asset store carries it.
INSTANTIATE_TEST_SUITE_P(Soundtrack, TimingAgainstLibxmp,
                         testing::Values(TimingFixture{"composed_soundtrack", composeSoundtrack()}),
                         [](const testing::TestParamInfo<TimingFixture>& info) { return info.param.name; });

}  // namespace
