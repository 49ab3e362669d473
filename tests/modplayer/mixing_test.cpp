// Mixing sanity: a known sample at a known note comes out at the expected pitch and level, in
// every format and frequency table; volume, panning, envelopes and key-off act on the level.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/modplayer/module_player.h"
#include "tests/modplayer/module_builder.h"

namespace {

constexpr int rate = 44100;
constexpr int sineFrames = 32;
constexpr int sineAmplitude = 16000;
// A full-volume channel panned hard to one side comes out at half its sample's level there: the
// mix keeps the headroom of the other players for several loud channels at once.
constexpr int fullLevel = sineAmplitude / 2;

struct Rendered {
    std::vector<int32_t> left, right;
};

Rendered render(const std::vector<uint8_t>& bytes, int ticks, uint8_t panning = 0, bool setPanning = true) {
    Rendered out;
    ModulePlayer* player = modulePlayerCreate();
    char errorText[modulePlayerErrorTextSize];
    EXPECT_EQ(modulePlayerLoad(player, bytes.data(), uint32_t(bytes.size()), errorText), ModulePlayerResult::ok) << errorText;
    if (setPanning) modulePlayerChannelPanning(player)[0] = panning;
    EXPECT_EQ(modulePlayerStart(player, rate, true), ModulePlayerResult::ok);
    std::vector<int32_t> mix(size_t(modulePlayerMixBufferLength(rate)));
    for (int t = 0; t < ticks; ++t) {
        int frames = modulePlayerMixTick(player, mix.data(), 0);
        for (int i = 0; i < frames; ++i) {
            out.left.push_back(mix[2 * size_t(i)]);
            out.right.push_back(mix[2 * size_t(i) + 1]);
        }
    }
    modulePlayerFree(player);
    return out;
}

// Frequency from the upward zero crossings between frames `from` and `to`, interpolated.
double measuredFrequency(const std::vector<int32_t>& signal, size_t from, size_t to) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (signal[i - 1] < 0 && signal[i] >= 0) {
            double at = double(i - 1) + double(-signal[i - 1]) / double(signal[i] - signal[i - 1]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return (crossings - 1) * double(rate) / (last - first);
}

int32_t peak(const std::vector<int32_t>& signal, size_t from, size_t to) {
    int32_t best = 0;
    for (size_t i = from; i < to; ++i) best = std::max(best, std::abs(signal[i]));
    return best;
}

ModuleDescription oneNoteSong(int key, BuilderSample sample, int volume = 64) {
    ModuleDescription song;
    song.channels = 4;
    song.orders = {0};
    song.patterns.emplace_back(64, 4);
    song.patterns[0].at(0, 0) = {uint8_t(key), 1, 0, 0, 0};
    if (volume != 64) {
        song.patterns[0].at(0, 0).volume = uint8_t(0x10 + volume);
    }
    sample.panning = 0;  // XM notes take the sample's panning: hard left, as the others
    BuilderInstrument instrument;
    instrument.samples.push_back(sample);
    song.instruments.push_back(instrument);
    return song;
}

struct PitchCase {
    const char* name;
    std::vector<uint8_t> bytes;
    double expectedFrequency;  // of the played sine
};

void PrintTo(const PitchCase& pitchCase, std::ostream* out) { *out << pitchCase.name; }

std::vector<PitchCase> pitchCases() {
    BuilderSample sine = builderSineSample(sineFrames, sineAmplitude);
    BuilderSample sine16 = builderSineSample(sineFrames, sineAmplitude, true);
    BuilderSample fastS3m = sine;
    fastS3m.middleCRate = 16000;
    BuilderSample transposed = sine16;
    transposed.relativeNote = 12;
    BuilderSample tuned = sine;
    tuned.finetune = 64;  // half a semitone
    std::vector<PitchCase> cases;
    ModuleDescription xm = oneNoteSong(49, sine);
    cases.push_back({"xm_linear_c4", buildXm(xm), 8363.0 / sineFrames});
    ModuleDescription xmHigh = oneNoteSong(61, sine);
    cases.push_back({"xm_linear_c5", buildXm(xmHigh), 2 * 8363.0 / sineFrames});
    ModuleDescription xm16 = oneNoteSong(37, transposed);
    cases.push_back({"xm_16bit_relative_note", buildXm(xm16), 8363.0 / sineFrames});
    ModuleDescription xmTuned = oneNoteSong(49, tuned);
    cases.push_back({"xm_finetune", buildXm(xmTuned), 8363.0 * std::exp2(0.5 / 12) / sineFrames});
    ModuleDescription amiga = oneNoteSong(52, sine);
    amiga.linearPeriods = false;
    cases.push_back({"xm_amiga_e4", buildXm(amiga), 8363.0 * std::exp2(3 / 12.0) / sineFrames});
    ModuleDescription s3m = oneNoteSong(49, fastS3m);
    cases.push_back({"s3m_c4_16000", buildS3m(s3m), 16000.0 / sineFrames});
    ModuleDescription mod = oneNoteSong(49, sine);
    cases.push_back({"mod_pal_c2", buildMod(mod), 3546895.0 / 428 / sineFrames});
    return cases;
}

class Pitch : public testing::TestWithParam<PitchCase> {};

TEST_P(Pitch, SineComesOutAtItsNoteAndFullLevelOnTheLeft) {
    Rendered out = render(GetParam().bytes, 50);
    size_t from = 2000, to = out.left.size();
    EXPECT_NEAR(measuredFrequency(out.left, from, to), GetParam().expectedFrequency, GetParam().expectedFrequency * 0.002);
    // Hard left at full volume: the full level on the left (within the interpolation error of a
    // 32-frame sine), nothing on the right.
    EXPECT_NEAR(peak(out.left, from, to), fullLevel, fullLevel * 0.03);
    EXPECT_EQ(peak(out.right, from, to), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, Pitch, testing::ValuesIn(pitchCases()),
                         [](const testing::TestParamInfo<PitchCase>& info) { return std::string(info.param.name); });

TEST(Mixing, VolumeAndCentrePanningScaleTheLevel) {
    ModuleDescription song = oneNoteSong(49, builderSineSample(sineFrames, sineAmplitude), 32);
    Rendered out = render(buildS3m(song), 20, 128);
    // Half volume, and centre panning gives each side half of the amplitude.
    EXPECT_NEAR(peak(out.left, 2000, out.left.size()), fullLevel / 4, fullLevel * 0.01);
    EXPECT_NEAR(peak(out.right, 2000, out.right.size()), fullLevel / 4, fullLevel * 0.01);
}

TEST(Mixing, SampleWithoutLoopStopsAtItsEnd) {
    BuilderSample once = builderSineSample(sineFrames, sineAmplitude);
    once.loopType = 0;
    Rendered out = render(buildXm(oneNoteSong(49, once)), 10);
    // 32 frames at 8,363 Hz last 169 output frames at 44,100 Hz.
    EXPECT_GT(peak(out.left, 0, 160), fullLevel / 2);
    EXPECT_EQ(peak(out.left, 180, out.left.size()), 0);
}

TEST(Mixing, PingPongLoopKeepsSounding) {
    BuilderSample halfCycle = builderSineSample(2 * sineFrames, sineAmplitude);
    halfCycle.frames.resize(sineFrames);  // the positive half; ping-pong plays it back and forth
    halfCycle.loopType = 2;
    halfCycle.loopLength = sineFrames;
    Rendered out = render(buildXm(oneNoteSong(49, halfCycle)), 40);
    EXPECT_GT(peak(out.left, out.left.size() - 2000, out.left.size()), fullLevel * 9 / 10);
}

TEST(Mixing, VolumeEnvelopeAndKeyOffFadeout) {
    ModuleDescription song = oneNoteSong(49, builderSineSample(sineFrames, sineAmplitude));
    BuilderInstrument& instrument = song.instruments[0];
    // Rises to full over 10 ticks and holds at the sustain point until key-off, then fades.
    instrument.volumeEnvelope.points = {{0, 0}, {10, 64}, {20, 64}};
    instrument.volumeEnvelope.enabled = true;
    instrument.volumeEnvelope.sustain = true;
    instrument.volumeEnvelope.sustainPoint = 1;
    instrument.fadeout = 4096;  // 16 ticks from full to silence
    song.patterns[0].at(8, 0).key = builderKeyOff;  // row 8 = tick 48
    Rendered out = render(buildXm(song), 80);
    const size_t tick = 882;
    EXPECT_LT(peak(out.left, 0, tick), fullLevel / 8);                      // envelope starts at 0
    EXPECT_NEAR(peak(out.left, 20 * tick, 21 * tick), fullLevel, fullLevel * 0.03);  // sustained
    EXPECT_NEAR(peak(out.left, 47 * tick, 48 * tick), fullLevel, fullLevel * 0.03);
    EXPECT_LT(peak(out.left, 57 * tick, 58 * tick), fullLevel * 6 / 10);     // fading
    EXPECT_EQ(peak(out.left, 70 * tick, 71 * tick), 0);                     // faded out
}

TEST(Mixing, KeyOffWithoutEnvelopeCutsTheNote) {
    ModuleDescription song = oneNoteSong(49, builderSineSample(sineFrames, sineAmplitude));
    song.patterns[0].at(2, 0).key = builderKeyOff;
    Rendered out = render(buildXm(song), 30);
    EXPECT_GT(peak(out.left, 0, 12 * 882), fullLevel / 2);
    EXPECT_EQ(peak(out.left, 13 * 882, out.left.size()), 0);
}

TEST(Mixing, PortamentoUpRaisesThePitch) {
    ModuleDescription song = oneNoteSong(49, builderSineSample(sineFrames, sineAmplitude));
    song.patterns[0].at(0, 0).effect = 0x1;
    song.patterns[0].at(0, 0).parameter = 0x10;  // 64 linear units per tick: a semitone per tick
    Rendered out = render(buildXm(song), 6);
    double last = measuredFrequency(out.left, 5 * 882 + 100, 6 * 882);
    EXPECT_NEAR(last, 8363.0 * std::exp2(5 / 12.0) / sineFrames, 8363.0 / sineFrames * 0.05);
}

TEST(Mixing, MuteMaskSilencesTheChannel) {
    ModuleDescription song = oneNoteSong(49, builderSineSample(sineFrames, sineAmplitude));
    std::vector<uint8_t> bytes = buildXm(song);
    ModulePlayer* player = modulePlayerCreate();
    ASSERT_EQ(modulePlayerLoad(player, bytes.data(), uint32_t(bytes.size()), nullptr), ModulePlayerResult::ok);
    ASSERT_EQ(modulePlayerStart(player, rate, true), ModulePlayerResult::ok);
    std::vector<int32_t> mix(size_t(modulePlayerMixBufferLength(rate)), 12345);
    int frames = modulePlayerMixTick(player, mix.data(), 1);
    for (int i = 0; i < 2 * frames; ++i) ASSERT_EQ(mix[size_t(i)], 0);
    modulePlayerFree(player);
}

}  // namespace
