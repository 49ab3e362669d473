// What a listener hears of real-world modules, against the sound of libxmp and libopenmpt: the
// cases where the per-tick channel states of the effect test cannot tell (libxmp ignores MOD's
// 8xx) or where the difference is in the mixed sound itself (level, clicks, loading).
//
// Levels are compared per row as root mean square of each side, so that the players' different
// resamplers and volume ramps do not matter; a row lasts 6 ticks of 882 frames at 44,100 Hz.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>
#include <xmp.h>

#include <cmath>
#include <string>
#include <vector>

#include "audio/modplayer/module_player.h"
#include "tests/modplayer/module_builder.h"

namespace {

constexpr int rate = 44100;
constexpr int rowFrames = 6 * 882;

struct Stereo {
    std::vector<double> left, right;  // 16-bit scale
};

Stereo renderOurs(const std::vector<uint8_t>& bytes, size_t frames) {
    Stereo out;
    ModulePlayer* player = modulePlayerCreate();
    char errorText[modulePlayerErrorTextSize];
    EXPECT_EQ(modulePlayerLoad(player, bytes.data(), uint32_t(bytes.size()), errorText), ModulePlayerResult::ok) << errorText;
    // The references' own default panning: Amiga hard left and right, S3M's 3 and 13 of 0..15.
    uint8_t* panning = modulePlayerChannelPanning(player);
    for (int c = 0; panning && c < modulePlayerChannelCount(player); ++c) {
        if (panning[c] == 51 || panning[c] == 204) panning[c] = panning[c] < 128 ? 0 : 255;
    }
    EXPECT_EQ(modulePlayerStart(player, rate, true), ModulePlayerResult::ok);
    std::vector<int32_t> mix(size_t(modulePlayerMixBufferLength(rate)));
    while (out.left.size() < frames) {
        int n = modulePlayerMixTick(player, mix.data(), 0);
        if (n <= 0) break;
        for (int i = 0; i < n; ++i) {
            out.left.push_back(mix[2 * size_t(i)]);
            out.right.push_back(mix[2 * size_t(i) + 1]);
        }
    }
    modulePlayerFree(player);
    return out;
}

Stereo renderLibxmp(const std::vector<uint8_t>& bytes, size_t frames) {
    Stereo out;
    xmp_context context = xmp_create_context();
    EXPECT_EQ(xmp_load_module_from_memory(context, bytes.data(), long(bytes.size())), 0);
    EXPECT_EQ(xmp_start_player(context, rate, 0), 0);
    xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    xmp_set_player(context, XMP_PLAYER_MIX, 100);
    xmp_frame_info info;
    while (out.left.size() < frames && xmp_play_frame(context) == 0) {
        xmp_get_frame_info(context, &info);
        const int16_t* samples = static_cast<const int16_t*>(info.buffer);
        for (int i = 0; i < info.buffer_size / 4; ++i) {
            out.left.push_back(samples[2 * i]);
            out.right.push_back(samples[2 * i + 1]);
        }
    }
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
    return out;
}

Stereo renderOpenmpt(const std::vector<uint8_t>& bytes, size_t frames) {
    Stereo out;
    openmpt::module module(bytes);
    module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 2);  // linear
    module.set_render_param(openmpt::module::RENDER_STEREOSEPARATION_PERCENT, 100);
    module.set_render_param(openmpt::module::RENDER_MASTERGAIN_MILLIBEL, 0);
    std::vector<float> left(frames), right(frames);
    size_t done = module.read(rate, frames, left.data(), right.data());
    for (size_t i = 0; i < done; ++i) {
        out.left.push_back(left[i] * 32768.0);
        out.right.push_back(right[i] * 32768.0);
    }
    return out;
}

double rms(const std::vector<double>& signal, size_t from, size_t count) {
    double sum = 0;
    size_t end = std::min(signal.size(), from + count);
    for (size_t i = from; i < end; ++i) sum += signal[i] * signal[i];
    return end > from ? std::sqrt(sum / double(end - from)) : 0;
}

double peak(const std::vector<double>& signal) {
    double best = 0;
    for (double value : signal) best = std::max(best, std::fabs(value));
    return best;
}

// The share of a row's level on the right, 0 = hard left .. 1 = hard right, over its last ticks.
double balance(const Stereo& sound, int row) {
    size_t from = size_t(row) * rowFrames + 2 * 882;
    double left = rms(sound.left, from, 4 * 882), right = rms(sound.right, from, 4 * 882);
    return left + right > 0 ? right / (left + right) : 0.5;
}

double level(const Stereo& sound, int row) {
    size_t from = size_t(row) * rowFrames + 882;
    return rms(sound.left, from, 5 * 882) + rms(sound.right, from, 5 * 882);
}

// One channel used, one looped sine of instrument 1 and a one-shot ramp as instrument 2.
ModuleDescription oneChannelSong(int channels = 4) {
    ModuleDescription song;
    song.channels = channels;
    song.orders = {0};
    song.patterns.emplace_back(64, channels);
    BuilderInstrument sine, once;
    sine.samples.push_back(builderSineSample(32, 20000));
    BuilderSample ramp;
    for (int i = 0; i < 4000; ++i) ramp.frames.push_back(int16_t((i % 200) * 300 - 30000));
    once.samples.push_back(ramp);
    song.instruments = {sine, once};
    return song;
}

TEST(Fidelity, FullVolumeChannelHasTheReferencesLevel) {
    ModuleDescription song = oneChannelSong();
    song.patterns[0].at(0, 0) = {49, 1, 0, 0, 0};
    std::vector<uint8_t> bytes = buildMod(song);
    const size_t frames = 8 * rowFrames;
    double ours = peak(renderOurs(bytes, frames).left), xmp = peak(renderLibxmp(bytes, frames).left);
    double openmpt = peak(renderOpenmpt(bytes, frames).left);
    // A full-scale sine at full volume hard left: half of full scale, as libxmp mixes it;
    // libopenmpt mixes a 4-channel module another 2.5 dB lower.
    EXPECT_NEAR(ours, xmp, xmp * 0.05);
    EXPECT_NEAR(20 * std::log10(ours / openmpt), 2.5, 1.0) << "ours " << ours << ", libopenmpt " << openmpt;
}

// Many PC trackers wrote MOD panning from 00 (left) over 40 (centre) to 80 (right); libopenmpt
// reads such a module that way, and one with values past 80 over the whole byte.
TEST(Fidelity, ModPanningConventionAsLibopenmpt) {
    struct Case {
        const char* name;
        std::vector<int> values;  // 8xx on rows 0, 4, 8, 12
    };
    for (const Case& c : {Case{"7-bit", {0x00, 0x40, 0x80, 0x20}}, Case{"7-bit with A4", {0x00, 0x40, 0xA4, 0x80}},
                          Case{"8-bit", {0x00, 0x80, 0xFF, 0xC0}}}) {
        ModuleDescription song = oneChannelSong();
        song.patterns[0].at(0, 0) = {49, 1, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            BuilderCell& cell = song.patterns[0].at(4 * i, 0);
            cell.effect = 0x8;
            cell.parameter = uint8_t(c.values[size_t(i)]);
        }
        std::vector<uint8_t> bytes = buildMod(song);
        Stereo ours = renderOurs(bytes, 16 * rowFrames), theirs = renderOpenmpt(bytes, 16 * rowFrames);
        for (int i = 0; i < 4; ++i) {
            // Surround (A4) is not played: we keep the panning before it.
            if (c.values[size_t(i)] == 0xA4) continue;
            EXPECT_NEAR(balance(ours, 4 * i + 2), balance(theirs, 4 * i + 2), 0.06)
                << c.name << ": 8" << std::hex << c.values[size_t(i)];
        }
    }
}

// An instrument number past the module's instruments, on a row without a note, changes nothing:
// both references play the note on.
TEST(Fidelity, InstrumentPastTheCountLeavesTheNotePlaying) {
    for (bool s3m : {false, true}) {
        ModuleDescription song = oneChannelSong();
        song.patterns[0].at(0, 0) = {49, 1, 0, 0, 0};
        song.patterns[0].at(4, 0) = {0, 9, 0, 0, 0};
        std::vector<uint8_t> bytes = s3m ? buildS3m(song) : buildXm(song);
        Stereo ours = renderOurs(bytes, 8 * rowFrames), theirs = renderOpenmpt(bytes, 8 * rowFrames);
        Stereo xmp = renderLibxmp(bytes, 8 * rowFrames);
        for (const Stereo* sound : {&ours, &theirs, &xmp}) {
            EXPECT_GT(level(*sound, 6), 0.9 * level(*sound, 2)) << (s3m ? "s3m" : "xm");
        }
    }
}

// An S3M instrument number naming an empty slot (no sample), on a row without a note, leaves
// the note that is playing as it was: both references play it on at its level.
TEST(Fidelity, S3mEmptyInstrumentSlotLeavesTheNotePlaying) {
    ModuleDescription song = oneChannelSong();
    song.instruments.push_back(BuilderInstrument{});  // instrument 3: an empty slot
    song.patterns[0].at(0, 0) = {49, 1, 0, 0, 0};
    song.patterns[0].at(4, 0) = {0, 3, 0, 0, 0};
    std::vector<uint8_t> bytes = buildS3m(song);
    Stereo ours = renderOurs(bytes, 8 * rowFrames), xmp = renderLibxmp(bytes, 8 * rowFrames);
    Stereo openmpt = renderOpenmpt(bytes, 8 * rowFrames);
    for (const Stereo* sound : {&ours, &xmp, &openmpt}) {
        const char* name = sound == &ours ? "ours" : sound == &xmp ? "libxmp" : "libopenmpt";
        EXPECT_GT(level(*sound, 2), 1000) << name;
        EXPECT_NEAR(level(*sound, 6), level(*sound, 2), 0.05 * level(*sound, 2)) << name;
    }
}

// Impulse Tracker and later trackers save S3M patterns with a packed size shorter than their rows;
// the references read the 64 rows regardless, as they do when the size points past the file.
TEST(Fidelity, S3mPatternPackedSizeIsNotTrusted) {
    for (int packedSize : {2, 0xFFF0}) {
        ModuleDescription song = oneChannelSong();
        song.patterns[0].at(40, 0) = {49, 1, 0, 0, 0};
        std::vector<uint8_t> bytes = buildS3m(song);
        size_t pattern = size_t(bytes[96 + 1 + 4] | bytes[96 + 1 + 5] << 8) * 16;  // after 2 instrument pointers
        bytes[pattern] = uint8_t(packedSize);
        bytes[pattern + 1] = uint8_t(packedSize >> 8);
        const size_t frames = 44 * rowFrames;
        Stereo ours = renderOurs(bytes, frames), xmp = renderLibxmp(bytes, frames), openmpt = renderOpenmpt(bytes, frames);
        for (const Stereo* sound : {&ours, &xmp, &openmpt}) {
            EXPECT_LT(level(*sound, 38), 10) << packedSize;
            EXPECT_GT(level(*sound, 42), 1000) << packedSize;
        }
    }
}

// A note after a sample without loop has run out starts from silence: a note at volume 0 stays
// silent, and a quiet one has no burst at its start louder than the note itself.
TEST(Fidelity, NoteAfterAnEndedOneShotStartsFromSilence) {
    for (int volume : {0, 16}) {
        ModuleDescription song = oneChannelSong();
        song.instruments[1].samples[0].panning = 0;
        song.patterns[0].at(0, 0) = {49, 2, 0, 0, 0};                      // ends after 24 ticks
        song.patterns[0].at(8, 0) = {49, 2, uint8_t(0x10 + volume), 0, 0};
        std::vector<uint8_t> bytes = buildXm(song);
        Stereo ours = renderOurs(bytes, 10 * rowFrames), xmp = renderLibxmp(bytes, 10 * rowFrames);
        const size_t start = 8 * rowFrames;
        auto peakOf = [](const std::vector<double>& signal, size_t from, size_t to) {
            return peak(std::vector<double>(signal.begin() + long(from), signal.begin() + long(to)));
        };
        double attack = peakOf(ours.left, start, start + 64), note = peakOf(ours.left, start + 64, start + 882);
        EXPECT_LE(attack, note + 1) << "volume " << volume;
        EXPECT_LE(peakOf(xmp.left, start, start + 64), peakOf(xmp.left, start + 64, start + 882) + 1) << "volume " << volume;
        if (volume == 0) {
            EXPECT_EQ(attack, 0);
        }
    }
}

// Frequency of a signal from its upward zero crossings between two frames.
double frequency(const std::vector<double>& signal, size_t from, size_t to) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < to && i < signal.size(); ++i) {
        if (signal[i - 1] < 0 && signal[i] >= 0) {
            double at = double(i - 1) + -signal[i - 1] / (signal[i] - signal[i - 1]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    }
    return crossings < 2 ? 0 : (crossings - 1) * double(rate) / (last - first);
}

// Row 1 is played four times (EE3 / SE3 on channel 1). Protracker and Scream Tracker apply its
// fine portamento on every one of them, FastTracker 2 its fine volume slide only once.
TEST(Fidelity, PatternDelayRepeatsFirstTickEffectsAsLibopenmpt) {
    struct Case {
        const char* name;
        bool xm;
        BuilderCell effect;
        bool pitch;  // compare the pitch, else the level
    };
    for (const Case& c : {Case{"mod E1F", false, {0, 0, 0, 0xE, 0x1F}, true}, Case{"xm EB8", true, {0, 0, 0, 0xE, 0xB8}, false}}) {
        ModuleDescription song = oneChannelSong();
        song.patterns[0].at(0, 0) = {49, 1, 0, 0, 0};
        song.patterns[0].at(1, 0) = c.effect;
        song.patterns[0].at(1, 1) = {0, 0, 0, 0xE, 0xE3};
        std::vector<uint8_t> bytes = c.xm ? buildXm(song) : buildMod(song);
        Stereo ours = renderOurs(bytes, 8 * rowFrames), theirs = renderOpenmpt(bytes, 8 * rowFrames);
        // Played row 5 is pattern row 2, after the four passes of row 1.
        const size_t from = 5 * rowFrames, to = 6 * rowFrames;
        if (c.pitch) {
            double mine = frequency(ours.left, from, to), reference = frequency(theirs.left, from, to);
            EXPECT_NEAR(mine, reference, reference * 0.003) << c.name;
        } else {
            // libopenmpt's own level is lower: compare the fade against the level before it.
            EXPECT_NEAR(level(ours, 5) / level(ours, 0), level(theirs, 5) / level(theirs, 0), 0.02) << c.name;
        }
    }
}

// Protracker's slides stop at B-3 (period 113); the trackers that wrote multi-channel MODs let
// them go on. Key 70 is period 127: the slide of one period a tick passes 113 in row 3.
TEST(Fidelity, ModSlidesStopAtProtrackerLimitsOnlyInFourChannelFiles) {
    for (int channels : {4, 6}) {
        ModuleDescription song = oneChannelSong(channels);
        for (int row = 0; row < 8; ++row) song.patterns[0].at(row, 0) = {uint8_t(row == 0 ? 70 : 0), uint8_t(row == 0 ? 1 : 0), 0, 0x1, 0x01};
        std::vector<uint8_t> bytes = buildMod(song);
        Stereo ours = renderOurs(bytes, 8 * rowFrames), theirs = renderOpenmpt(bytes, 8 * rowFrames);
        for (int row : {3, 7}) {
            const size_t from = size_t(row) * rowFrames + 4 * 882, to = from + 2 * 882;
            double mine = frequency(ours.left, from, to), reference = frequency(theirs.left, from, to);
            EXPECT_NEAR(mine, reference, reference * 0.005) << channels << " channels, row " << row;
        }
    }
}

}  // namespace
