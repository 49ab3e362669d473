// Loading and refusals: every malformed module is refused with the right text and without
// reading outside the data (the sanitizers of the native build watch every case); the player's
// states and the mix-buffer formula.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/modplayer/module_player.h"
#include "tests/modplayer/timing_fixtures.h"

namespace {

// Builds small modules in memory, damages them at chosen offsets or cuts them short, and checks
// what the player's calls return. Apart from one case of plain filler bytes, the refusal cases
// start from smallSong(), go through one of the builders and are then overwritten, so a change to
// the builders' layout or to smallSong() can move the byte a case means to hit. load() takes a
// buffer through create, load and free and hands back the result and text. The playing and state
// tests drive a player directly, because there the order of calls matters.
struct LoadOutcome {
    ModulePlayerResult result;
    std::string errorText;
};

// The text ends up in a string of its own, so the outcome can be read after the player is freed.
LoadOutcome load(const std::vector<uint8_t>& bytes) {
    ModulePlayer* player = modulePlayerCreate();
    // The buffer starts with some other text, so the success test, which expects an empty one,
    // shows that a good load clears it.
    char errorText[modulePlayerErrorTextSize] = "unchanged";
    // A copy of exactly the given length, so that the sanitizer sees any read past it.
    std::vector<uint8_t> exact(bytes);
    // data() of an empty vector may or may not be null, so null is passed outright to make the
    // empty case the same everywhere.
    ModulePlayerResult result = modulePlayerLoad(player, exact.empty() ? nullptr : exact.data(),
                                                 uint32_t(exact.size()), errorText);
    modulePlayerFree(player);
    return {result, errorText};
}

// The offsets in refusalCases() depend on this exact shape: one order, one pattern, one
// instrument. In the S3M form, for example, the order takes byte 96, so the instrument pointer
// lies at 97 and the pattern pointer at 99.
ModuleDescription smallSong(int channels = 4) {
    ModuleDescription song;
    song.channels = channels;
    song.orders = {0};
    song.patterns.emplace_back(64, channels);
    song.patterns[0].at(0, 0) = {49, 1, 0, 0, 0};
    BuilderInstrument instrument;
    instrument.samples.push_back(builderSineSample(32, 10000));
    song.instruments.push_back(instrument);
    return song;
}

// Overwrites a little-endian field in place, as S3M and XM store them: 0x0103 becomes 03 01. MOD
// words are big-endian, so the MOD cases patch single bytes instead.
void put16(std::vector<uint8_t>& bytes, size_t at, int value) {
    bytes[at] = uint8_t(value);
    bytes[at + 1] = uint8_t(value >> 8);
}

// make is a function, so each module is built while its own test runs. The name becomes part of
// the test's name, so it must be unique and hold only letters, digits and underscores.
struct RefusalCase {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
    const char* errorText;
};

// GoogleTest finds this through the type's own namespace; without it a failure would print the
// struct's raw bytes.
void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.name; }

const char* invalid = "Invalid module file!";

// In MOD, the song length is at 950, the orders start at 952 and the tag is at 1080; byte 42 is
// the high byte of the first sample's length, so 0x40 turns 16 words into 16,400. In S3M, an
// instrument pointer times 16 gives its header, with the length at +16 and the packing byte at
// +30. In XM, the header ends at 336 and a 9-byte pattern header follows, so the instrument starts
// at 345 plus the packed size, and its first sample header 263 bytes later.
std::vector<RefusalCase> refusalCases() {
    return {
        {"unknown_tag", [] { auto b = buildMod(smallSong()); b[1080] = 'X'; return b; }, "MOD Format not recognised!"},
        {"short_garbage", [] { return std::vector<uint8_t>(100, 0x55); }, invalid},
        {"mod_no_channels", [] { auto b = buildMod(smallSong()); b[1080] = '0'; b[1081] = 'C'; b[1082] = 'H'; b[1083] = 'N'; return b; }, invalid},
        {"mod_song_length_0", [] { auto b = buildMod(smallSong()); b[950] = 0; return b; }, invalid},
        {"mod_order_over_127", [] { auto b = buildMod(smallSong()); b[952] = 200; return b; }, invalid},
        {"mod_patterns_past_end", [] { auto b = buildMod(smallSong()); b[952] = 5; return b; }, invalid},
        {"mod_sample_past_end", [] { auto b = buildMod(smallSong()); b[42] = 0x40; return b; }, invalid},
        {"s3m_wrong_type", [] { auto b = buildS3m(smallSong()); b[29] = 17; return b; }, "Not an S3M file!"},
        {"s3m_packed_sample", [] { auto b = buildS3m(smallSong()); size_t at = size_t(b[96 + 1] | b[97 + 1] << 8) * 16; b[at + 30] = 1; return b; }, "Packed samples not supported!"},
        {"s3m_order_count_0", [] { auto b = buildS3m(smallSong()); put16(b, 32, 0); return b; }, invalid},
        {"s3m_only_end_marker", [] { auto b = buildS3m(smallSong()); b[96] = 255; return b; }, invalid},
        {"s3m_pattern_pointer_past_end", [] { auto b = buildS3m(smallSong()); put16(b, 96 + 1 + 2, 0xFFFF); return b; }, invalid},
        {"s3m_no_channels", [] { auto b = buildS3m(smallSong()); for (int c = 0; c < 32; ++c) b[64 + size_t(c)] = 255; return b; }, invalid},
        {"s3m_sample_past_end", [] { auto b = buildS3m(smallSong()); size_t at = size_t(b[97] | b[98] << 8) * 16; put16(b, at + 16, 0x7000); return b; }, invalid},
        {"xm_version_0103", [] { auto b = buildXm(smallSong()); put16(b, 58, 0x0103); return b; }, "XM format version must be 0x0104!"},
        {"xm_pattern_packing", [] { auto b = buildXm(smallSong()); b[336 + 4] = 1; return b; }, "Unknown pattern packing type!"},
        {"xm_no_channels", [] { auto b = buildXm(smallSong()); put16(b, 68, 0); return b; }, invalid},
        {"xm_65_channels", [] { auto b = buildXm(smallSong()); put16(b, 68, 65); return b; }, invalid},
        {"xm_song_length_0", [] { auto b = buildXm(smallSong()); put16(b, 64, 0); return b; }, invalid},
        {"xm_no_patterns", [] { auto b = buildXm(smallSong()); put16(b, 70, 0); put16(b, 72, 0); return b; }, invalid},
        {"xm_header_size_past_end", [] { auto b = buildXm(smallSong()); put16(b, 62, 0x7FFF); return b; }, invalid},
        {"xm_pattern_rows_0", [] { auto b = buildXm(smallSong()); put16(b, 336 + 5, 0); return b; }, invalid},
        {"xm_pattern_data_past_end", [] { auto b = buildXm(smallSong()); put16(b, 336 + 7, 0xFFFF); return b; }, invalid},
        {"xm_17_samples", [] { auto b = buildXm(smallSong()); size_t at = 336 + 9 + size_t(b[336 + 7] | b[336 + 8] << 8); put16(b, at + 27, 17); return b; }, invalid},
        {"xm_adpcm_sample", [] { auto b = buildXm(smallSong()); size_t at = 336 + 9 + size_t(b[336 + 7] | b[336 + 8] << 8) + 263; b[at + 17] = 0xAD; return b; }, "Packed samples not supported!"},
        {"xm_sample_past_end", [] { auto b = buildXm(smallSong()); size_t at = 336 + 9 + size_t(b[336 + 7] | b[336 + 8] << 8) + 263; put16(b, at + 2, 1); return b; }, invalid},
    };
}

class Refusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, IsRefusedWithItsText) {
    LoadOutcome outcome = load(GetParam().make());
    EXPECT_EQ(outcome.result, ModulePlayerResult::badModule);
    // A std::string compared with a char pointer compares the characters, not the addresses.
    EXPECT_EQ(outcome.errorText, GetParam().errorText);
}

INSTANTIATE_TEST_SUITE_P(Malformed, Refusal, testing::ValuesIn(refusalCases()),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// This is the control for the truncation test below: a loader that refused everything would pass
// that one but fail here.
TEST(Loading, TheUntouchedFixturesLoad) {
    for (const TimingFixture& fixture : timingFixtures()) {
        LoadOutcome outcome = load(fixture.bytes);
        EXPECT_EQ(outcome.result, ModulePlayerResult::ok) << fixture.name << ": " << outcome.errorText;
        EXPECT_EQ(outcome.errorText, "") << fixture.name;
    }
}

// Each fixture ends with sample data, so every shorter prefix lacks something and is refused.
TEST(Loading, EveryTruncationIsRefused) {
    for (const TimingFixture& fixture : timingFixtures()) {
        // Starts at 1 because empty input gives invalidArgument, not badModule. Each length up to
        // 1,200 is tried, which covers the 1,084 bytes before a MOD's patterns; after that the
        // steps are 7 bytes.
        for (size_t length = 1; length < fixture.bytes.size(); length += length < 1200 ? 1 : 7) {
            std::vector<uint8_t> prefix(fixture.bytes.begin(), fixture.bytes.begin() + long(length));
            LoadOutcome outcome = load(prefix);
            ASSERT_EQ(outcome.result, ModulePlayerResult::badModule) << fixture.name << " cut at " << length;
            ASSERT_FALSE(outcome.errorText.empty());
        }
    }
}

// Found by the fuzzer: a MOD sample whose loop starts past its end (and has no loop length)
// once made the loop length wrap around below zero.
TEST(Loading, ModLoopStartPastTheSampleEndPlaysWithoutLoop) {
    std::vector<uint8_t> bytes = buildMod(smallSong());
    // The title takes 20 bytes, and the loop start is 26 bytes into the sample header. 0x7F00
    // words put it 65,024 bytes into a sample of 32.
    bytes[20 + 26] = 0x7F;  // first sample: loop start 0x7F00 words, loop length 1 word
    ModulePlayer* player = modulePlayerCreate();
    ASSERT_EQ(modulePlayerLoad(player, bytes.data(), uint32_t(bytes.size()), nullptr), ModulePlayerResult::ok);
    ASSERT_EQ(modulePlayerStart(player, 44100, true), ModulePlayerResult::ok);
    std::vector<int32_t> mix(size_t(modulePlayerMixBufferLength(44100)));
    // A tick at tempo 125 lasts 44100 * 5 / 250 = 882 frames. The 32-frame sample runs out within
    // the first tick, so the other ticks play well past its end.
    for (int tick = 0; tick < 50; ++tick) ASSERT_EQ(modulePlayerMixTick(player, mix.data(), 0), 882);
    modulePlayerFree(player);
}

TEST(Loading, DefaultPanningPerFormat) {
    ModulePlayer* player = modulePlayerCreate();
    std::vector<uint8_t> mod = buildMod(smallSong());
    ASSERT_EQ(modulePlayerLoad(player, mod.data(), uint32_t(mod.size()), nullptr), ModulePlayerResult::ok);
    // Fatal on a mismatch, since the checks below index four entries.
    ASSERT_EQ(modulePlayerChannelCount(player), 4);
    const uint8_t* pan = modulePlayerChannelPanning(player);
    // Amiga order: left, right, right, left.
    EXPECT_LT(pan[0], 128); EXPECT_GT(pan[1], 128); EXPECT_GT(pan[2], 128); EXPECT_LT(pan[3], 128);
    // A loaded player answers another load with wrongState, so it has to be released before the XM
    // goes in.
    modulePlayerRelease(player);
    std::vector<uint8_t> xm = buildXm(smallSong(6));
    ASSERT_EQ(modulePlayerLoad(player, xm.data(), uint32_t(xm.size()), nullptr), ModulePlayerResult::ok);
    ASSERT_EQ(modulePlayerChannelCount(player), 6);
    // The panning is asked for afresh after the second load, not read through the old pointer. 128
    // is the centre.
    for (int c = 0; c < 6; ++c) EXPECT_EQ(modulePlayerChannelPanning(player)[c], 128);
    modulePlayerFree(player);
}

TEST(Loading, MultiChannelModTags) {
    // Four channels are left out because buildMod() tags those "M.K."; these counts cover both
    // other spellings, such as 6CHN and 12CH.
    for (int channels : {2, 6, 8, 12, 32}) {
        std::vector<uint8_t> bytes = buildMod(smallSong(channels));
        ModulePlayer* player = modulePlayerCreate();
        ASSERT_EQ(modulePlayerLoad(player, bytes.data(), uint32_t(bytes.size()), nullptr), ModulePlayerResult::ok) << channels;
        EXPECT_EQ(modulePlayerChannelCount(player), channels);
        modulePlayerFree(player);
    }
}

// Walks one player through created, loaded, started, ended and released. Each check relies on the
// state left by the calls before it, so lines cannot be reordered on their own.
TEST(PlayerState, OperationsOutOfTurnAreRefused) {
    ModulePlayer* player = modulePlayerCreate();
    std::vector<int32_t> mix(size_t(modulePlayerMixBufferLength(44100)));
    EXPECT_EQ(modulePlayerStart(player, 44100, true), ModulePlayerResult::wrongState);
    EXPECT_EQ(modulePlayerMixTick(player, mix.data(), 0), 0);
    EXPECT_EQ(modulePlayerCurrentOrder(player), -1);
    EXPECT_EQ(modulePlayerSongDuration(player), 0u);
    EXPECT_EQ(modulePlayerChannelPanning(player), nullptr);
    std::vector<uint8_t> bytes = buildXm(smallSong());
    ASSERT_EQ(modulePlayerLoad(player, bytes.data(), uint32_t(bytes.size()), nullptr), ModulePlayerResult::ok);
    EXPECT_EQ(modulePlayerLoad(player, bytes.data(), uint32_t(bytes.size()), nullptr), ModulePlayerResult::wrongState);
    // One below 8,000, the rate the fuzz target starts with. The refusal must leave the player
    // loaded, or the next start would fail.
    EXPECT_EQ(modulePlayerStart(player, 7999, true), ModulePlayerResult::invalidArgument);
    ASSERT_EQ(modulePlayerStart(player, 44100, true), ModulePlayerResult::ok);
    EXPECT_EQ(modulePlayerStart(player, 44100, true), ModulePlayerResult::wrongState);
    // Duration leaves the replay at the start: 64 rows of 6 ticks of 882 frames.
    EXPECT_EQ(modulePlayerSongDuration(player), 64u * 6 * 882);
    EXPECT_EQ(modulePlayerCurrentOrder(player), 0);
    EXPECT_EQ(modulePlayerCurrentRow(player), 0);
    EXPECT_EQ(modulePlayerMixTick(player, mix.data(), 0), 882);
    modulePlayerEnd(player);
    // Ending twice must be harmless, as must releasing twice and freeing null further down.
    modulePlayerEnd(player);
    EXPECT_EQ(modulePlayerMixTick(player, mix.data(), 0), 0);
    modulePlayerRelease(player);
    modulePlayerRelease(player);
    EXPECT_EQ(modulePlayerChannelCount(player), 0);
    modulePlayerFree(player);
    modulePlayerFree(nullptr);
}

TEST(PlayerState, EmptyInputIsAnInvalidArgument) {
    // load() passes a null pointer and length 0 here, which is a caller's mistake and so is not
    // reported as badModule.
    EXPECT_EQ(load({}).result, ModulePlayerResult::invalidArgument);
}

TEST(MixBuffer, LengthFormulaAndLongestTickFits) {
    // 44100 * 5 / 64 is 3,445 in whole numbers; times 4 plus 260 gives 14,040. Multiplying by 4
    // before dividing would give 14,041.
    EXPECT_EQ(modulePlayerMixBufferLength(44100), 14040);
    EXPECT_EQ(modulePlayerMixBufferLength(48000), (48000 * 5 / 64) * 4 + 260);
    // The slowest tempo, 32, gives the longest tick: rate * 5 / 64 frames of two values.
    for (int rate : {8000, 22050, 44100, 48000, 96000}) {
        // At 44,100 Hz the longest tick has 3,445 frames, so 6,890 values go into a buffer of
        // 14,040.
        EXPECT_LE(2 * (rate * 5 / (2 * 32)), modulePlayerMixBufferLength(rate)) << rate;
    }
}

}  // namespace
