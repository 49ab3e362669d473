// Synthesis primitives against the C library's floating point, note naming, and the tuning
// of every pitched instrument measured in a libxmp render.
#include "tools/songgen/instruments.h"
#include "tools/songgen/score_grid.h"
#include "tools/songgen/song_render.h"
#include "tools/songgen/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(Synth, SineMatchesTheLibraryWithinOneStep) {
    int worst = 0;
    for (uint64_t phase = 0; phase < (uint64_t{1} << 32); phase += 0x00010001ull * 977) {
        const double exact = std::sin(6.283185307179586 * double(phase) / 4294967296.0) * synthFullScale;
        worst = std::max(worst, int(std::lround(std::fabs(synthSine(uint32_t(phase)) - exact))));
    }
    EXPECT_LE(worst, 1);
    EXPECT_EQ(synthSine(0x40000000u), synthFullScale);
    EXPECT_EQ(synthSine(0xC0000000u), -synthFullScale);
}

TEST(Synth, LoopPhaseJoinsAtTheLoopEnd) {
    struct Case {
        uint64_t cycles, frames;
    };
    for (const Case c : {Case{288, 36864}, Case{287, 36864}, Case{1, 128}, Case{96, 6144}}) {
        EXPECT_EQ(synthLoopPhase(0, c.cycles, c.frames), 0u);
        EXPECT_EQ(synthLoopPhase(c.frames, c.cycles, c.frames), 0u);
        EXPECT_EQ(synthLoopPhase(c.frames + 17, c.cycles, c.frames), synthLoopPhase(17, c.cycles, c.frames));
        // One frame advances by cycles / frames of a turn.
        const double step = double(synthLoopPhase(1, c.cycles, c.frames)) / 4294967296.0;
        EXPECT_NEAR(step, double(c.cycles) / double(c.frames), 1e-9);
    }
}

TEST(Synth, NormaliseHitsThePeakAndKeepsSigns) {
    const std::vector<int16_t> out = synthNormalise({0, 100, -400, 200}, 30000);
    EXPECT_EQ(out, (std::vector<int16_t>{0, 7500, -30000, 15000}));
}

// The soft clipper against its formula in floating point, within two steps (the integer version
// truncates twice): 1.5 x - 0.5 x^3 of the input scaled to drive / 256 of full scale and
// limited there; odd, monotonic, and reaching full scale.
TEST(Synth, SaturationFollowsTheCubicAndStaysWithinFullScale) {
    for (int32_t drive : {256, 512, 1024}) {
        std::vector<int32_t> frames;
        for (int32_t value = -20000; value <= 20000; value += 250) frames.push_back(value);
        const std::vector<int32_t> input = frames;
        synthSaturate(frames, drive);
        for (size_t i = 0; i < frames.size(); ++i) {
            const double x = std::clamp(input[i] / 20000.0 * drive / 256.0, -1.0, 1.0);
            EXPECT_NEAR(frames[i], 32768 * (1.5 * x - 0.5 * x * x * x), 2.0) << "drive " << drive << " input " << input[i];
            EXPECT_EQ(frames[i], -frames[frames.size() - 1 - i]) << "drive " << drive;
            if (i > 0) {
                EXPECT_GE(frames[i], frames[i - 1]) << "drive " << drive;
            }
        }
        EXPECT_EQ(frames.back(), 32768) << "the largest input reaches full scale";
    }
    // A loud stretch gains more level than the peak: the point of saturating.
    std::vector<int32_t> sine(256);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = synthSine(uint32_t(i) << 24);
    std::vector<int32_t> bent = sine;
    synthSaturate(bent, 1024);
    auto rms = [](const std::vector<int32_t>& v) {
        double sum = 0;
        for (int32_t x : v) sum += double(x) * x;
        return std::sqrt(sum / double(v.size()));
    };
    EXPECT_GT(rms(bent), 1.25 * rms(sine));
}

TEST(ScoreNotes, NamesMapToXmNotes) {
    struct Case {
        const char* name;
        int note;
    };
    for (const Case c : {Case{"C0", 1}, Case{"C4", 49}, Case{"A4", 58}, Case{"G#3", 45}, Case{"B7", 96},
                         Case{"H4", 0}, Case{"C8", 0}, Case{"A", 0}, Case{"A#", 0}, Case{"C44", 0}}) {
        EXPECT_EQ(scoreNote(c.name), c.note) << c.name;
    }
}

// Fundamental frequency of a stretch of the left channel by normalised autocorrelation, with
// parabolic refinement of the best lag.
double measuredPitch(const std::vector<int16_t>& pcm, size_t fromFrame, size_t frames, int rate) {
    std::vector<double> x(frames);
    for (size_t i = 0; i < frames; ++i) x[i] = pcm[2 * (fromFrame + i)];
    const int minLag = rate / 1200, maxLag = rate / 40;
    std::vector<double> score(maxLag + 2, 0.0);
    for (int lag = minLag; lag <= maxLag + 1; ++lag) {
        double product = 0, energyA = 0, energyB = 0;
        for (size_t i = 0; i + lag < frames; ++i) {
            product += x[i] * x[i + lag];
            energyA += x[i] * x[i];
            energyB += x[i + lag] * x[i + lag];
        }
        score[lag] = product / std::sqrt(energyA * energyB + 1);
    }
    // The first lag whose score is close to the best is the fundamental, not a multiple of it.
    double best = 0;
    for (int lag = minLag; lag <= maxLag; ++lag) best = std::max(best, score[lag]);
    int chosen = minLag;
    for (int lag = minLag + 1; lag <= maxLag; ++lag) {
        if (score[lag] >= 0.97 * best && score[lag] >= score[lag - 1] && score[lag] >= score[lag + 1]) {
            chosen = lag;
            break;
        }
    }
    const double a = score[chosen - 1], b = score[chosen], c = score[chosen + 1];
    const double offset = (a - c) / (2 * (a - 2 * b + c));
    return rate / (chosen + offset);
}

TEST(Instruments, PitchedInstrumentsPlayInTune) {
    struct Case {
        const char* instrument;
        XmInstrument (*make)();
        const char* note;
        double hertz;
    };
    const Case cases[] = {
        {"lead", makeLead, "A4", 440.0},
        {"pluck", makePluck, "A4", 440.0},
        {"bass", makeBass, "A2", 110.0},
        {"pad", makePad, "A3", 220.0},
        {"stab", makeStab, "A3", 220.0},
    };
    constexpr int rate = 44100;
    for (const Case& c : cases) {
        XmModule module;
        module.channelCount = 2;
        module.orders = {0};
        XmPattern pattern;
        pattern.rowCount = 8;
        pattern.cells.resize(16);
        pattern.cells[0] = {scoreNote(c.note), 1, 0x50, 0, 0};
        module.patterns = {pattern};
        module.instruments = {c.make()};
        module.instruments[0].volumeEnvelope = {};
        module.instruments[0].vibratoDepth = 0;
        SongRender render;
        std::string error;
        ASSERT_TRUE(songRenderWithXmp(xmWriteModule(module), rate, render, error)) << error;
        const double hertz = measuredPitch(render.pcm, rate / 10, rate / 10, rate);
        // The pad's sub-octave voice may make the measured period one octave long: compare the
        // pitch class, in cents.
        double cents = 1200 * std::log2(hertz / c.hertz);
        cents -= 1200 * std::round(cents / 1200);
        EXPECT_LT(std::fabs(cents), 8.0) << c.instrument << " measured " << hertz << " Hz";
    }
}

XmInstrument padWithLeadIn(uint32_t frames) {
    XmInstrument pad = makePad();
    soundLeadIn(pad.sample, frames);
    return pad;
}

TEST(Instruments, LeadInRunsSeamlesslyIntoTheLoop) {
    const XmInstrument plain = makePad();
    for (uint32_t frames : {1u, 1000u, plain.sample.loopLength + 77}) {
        const XmInstrument pad = padWithLeadIn(frames);
        ASSERT_EQ(pad.sample.loopStart, frames);
        ASSERT_EQ(pad.sample.frames.size(), frames + plain.sample.frames.size());
        // The loop itself is unchanged, and the lead-in is the loop's own tone: every frame
        // equals the one a loop length later, so the lead-in ends as the loop does.
        for (uint32_t i = 0; i < plain.sample.frames.size(); ++i) {
            ASSERT_EQ(pad.sample.frames[frames + i], plain.sample.frames[i]) << frames;
        }
        for (uint32_t i = 0; i < frames; ++i) {
            ASSERT_EQ(pad.sample.frames[i], pad.sample.frames[i + plain.sample.loopLength]) << frames;
        }
    }
}

TEST(Instruments, LoopsJoinWithoutAStep) {
    // A click at the loop point shows as a jump between the loop's last frame and its first
    // that is much larger than the steps inside the waveform.
    for (const XmInstrument& instrument : {makeBass(), padWithLeadIn(1000), makeLead(), makePluck()}) {
        const XmSample& sample = instrument.sample;
        ASSERT_EQ(sample.loop, XmLoop::forward) << instrument.name;
        const uint32_t end = sample.loopStart + sample.loopLength;
        ASSERT_EQ(end, sample.frames.size()) << instrument.name;
        int largestStep = 0;
        for (uint32_t i = sample.loopStart + 1; i < end; ++i) {
            largestStep = std::max(largestStep, std::abs(sample.frames[i] - sample.frames[i - 1]));
        }
        const int joinStep = std::abs(sample.frames[sample.loopStart] - sample.frames[end - 1]);
        EXPECT_LE(joinStep, largestStep) << instrument.name;
    }
}

} // namespace
