// soundtrack_test.cpp -- rendering the song, the row table and the music sync value.
#include "audio/output/audio_output.h"
#include "audio/soundtrack/soundtrack.h"
#include "record/recorder/recorder.h"
#include "tests/audio/fake_wave_out.h"
#include "tests/modplayer/module_builder.h"

#include <gtest/gtest.h>

namespace {

// Builds small XM modules in memory, loads them through the real soundtrack code and checks the
// rendered samples, the row marks and the sync value derived from them. The output runs without a
// device, on a simulated counter that ticks once per sample frame, so a test can place playback on
// an exact frame. The output has to be open before a load, and the fixture sees to that and
// unloads the song afterwards. Other tests cover refused modules, clipping, panning and the
// hand-over to the recorder.
constexpr uint32_t kRate = 44100;
constexpr uint32_t kTickFrames = 882;             // 44,100 x 5 / (2 x 125)
constexpr uint32_t kRowFrames = 6 * kTickFrames;  // speed 6: 5,292

// patterns x 64 rows at speed 6, tempo 125, one quiet note on the first row.
ModuleDescription plainSong(int patterns)
{
    ModuleDescription song;
    song.channels = 4;
    // One order entry per pattern, so the patterns play once each, in sequence.
    for (int p = 0; p < patterns; ++p) {
        song.orders.push_back(uint8_t(p));
        song.patterns.emplace_back(64, 4);
    }
    BuilderInstrument instrument;
    instrument.samples.push_back(builderSineSample(64, 8000, true));
    instrument.samples[0].loopType = 1;
    instrument.samples[0].loopLength = 64;
    song.instruments.push_back(instrument);
    song.patterns[0].at(0, 0) = {49, 1, 0, 0, 0};
    return song;
}

// Gives each test an open output, a resolution of 256 and no song.
class SoundtrackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeWave = FakeWaveOut{};
        // Must follow the reset above, which would put the fake's default frequency back.
        fakeWave.frequency = kRate; // one counter tick per sample frame
        audioOutput = AudioOutput{};
        recorder = RecorderState{};
        soundtrack = Soundtrack{};
        ASSERT_TRUE(audioOpen(NoDevice, kRate));
        ASSERT_TRUE(setSyncResolution(256));
    }
    void TearDown() override { soundtrackUnload(); }

    bool load(const std::vector<uint8_t>& module)
    {
        return soundtrackLoad(module.data(), uint32_t(module.size()));
    }

    // The sync value with the counter clock standing at position frames into the song.
    uint32_t syncAt(uint64_t position)
    {
        // Playback has to start with the counter at 1000; moving it afterwards makes the elapsed
        // time exactly position frames. Each call starts again, so positions may be tested in any
        // order.
        fakeWave.counter = 1000;
        playbackStart();
        fakeWave.counter = 1000 + position;
        return musicSyncValue();
    }

    // Row and fraction share the high 16 bits and the order takes the low 16: sync(1, 3, 64) is (3
    // x 256 + 64) << 16 | 1, or 0x03400001.
    static uint32_t sync(uint32_t order, uint32_t row, uint32_t fraction)
    {
        return ((row * 256 + fraction) << 16) | order;
    }
};

TEST_F(SoundtrackTest, RendersOneRowMarkPerTickAndTheWholeDuration)
{
    ASSERT_TRUE(load(buildXm(plainSong(2))));
    // 128 rows of 5,292 frames make 677,376 frames of 4 bytes each.
    EXPECT_EQ(soundtrack.lengthBytes / 4, 2u * 64 * kRowFrames);
    EXPECT_EQ(soundtrack.capacityBytes, soundtrack.lengthBytes);
    // Marks are made per tick, not per row: 128 rows x 6 ticks = 768.
    ASSERT_EQ(soundtrack.rowCount, 2u * 64 * 6);
    for (uint32_t i = 0; i < soundtrack.rowCount; ++i) {
        ASSERT_EQ(soundtrack.rows[i].startFrame, uint64_t(i) * kTickFrames) << i;
        ASSERT_EQ(soundtrack.rows[i].order, int32_t(i / (64 * 6))) << i;
        // Mark 390 shows both formulas: 390 / 384 gives order 1, and 390 / 6 = 65, which modulo 64
        // is row 1.
        ASSERT_EQ(soundtrack.rows[i].row, int32_t(i / 6 % 64)) << i;
    }
    EXPECT_GE(soundtrack.rowCapacity, soundtrack.rowCount);
}

TEST_F(SoundtrackTest, SyncValueGivesOrderRowAndFraction)
{
    ASSERT_TRUE(load(buildXm(plainSong(2))));
    const uint64_t songFrames = soundtrack.lengthBytes / 4;
    struct Case { uint64_t position; uint32_t expected; };
    // The fraction is frames into the row x 256 / 5,292, rounded down: one tick of 882 frames
    // gives 42.67, so 42, and the row's last frame gives 255.95, so 255.
    const Case cases[] = {
        {0, sync(0, 0, 0)},
        {kRowFrames / 2, sync(0, 0, 128)},             // halfway through the first row
        {kTickFrames, sync(0, 0, 42)},                 // a tick's first frame belongs to that tick
        {kRowFrames - 1, sync(0, 0, 255)},
        {kRowFrames, sync(0, 1, 0)},                   // the next row starts at 0 again
        {64 * kRowFrames + 3 * kRowFrames + kRowFrames / 4, sync(1, 3, 64)},
        {songFrames + 100000, sync(1, 63, 255)},       // past the end: the last row, fraction 255
    };
    for (const Case& c : cases)
        EXPECT_EQ(syncAt(c.position), c.expected) << "at frame " << c.position;
}

TEST_F(SoundtrackTest, ARowPlayedAgainIsARunOfItsOwn)
{
    ModuleDescription song = plainSong(1);
    song.patterns[0].at(0, 1) = {0, 0, 0, 0xE, 0x60}; // loop start at row 0
    song.patterns[0].at(1, 1) = {0, 0, 0, 0xE, 0x61}; // back to row 0 once
    ASSERT_TRUE(load(buildXm(song)));
    // Rows 0, 1, 0, 1, 2, ...: the second row 0 starts at 2 x 5,292 frames.
    EXPECT_EQ(syncAt(2 * kRowFrames), sync(0, 0, 0));
    // The fraction counts from the start of the current run, frame 10,584. Measured from the first
    // time row 0 played, it would be far beyond half a row.
    EXPECT_EQ(syncAt(2 * kRowFrames + kRowFrames / 2), sync(0, 0, 128));
    EXPECT_EQ(syncAt(kRowFrames / 2), sync(0, 0, 128));
}

TEST_F(SoundtrackTest, ResolutionOneCarriesTheRowAlone)
{
    ASSERT_TRUE(load(buildXm(plainSong(1))));
    // A refused resolution must leave the earlier setting in place, as the next check shows.
    EXPECT_FALSE(setSyncResolution(2));
    EXPECT_EQ(syncAt(kRowFrames * 5 + 7), sync(0, 5, 0)) << "256 still in force";
    ASSERT_TRUE(setSyncResolution(1));
    // The row is no longer multiplied by 256: row 5 gives 0x00050000 where resolution 256 gives
    // 0x05000000.
    EXPECT_EQ(syncAt(kRowFrames * 5 + 7), (5u << 16) | 0u);
}

TEST_F(SoundtrackTest, NoSoundtrackOrNoOutputGivesAllOnes)
{
    EXPECT_EQ(musicSyncValue(), kNoMusicSync);
    // Undoes the open made in SetUp, so a valid module is refused for want of an output.
    audioOutput = AudioOutput{};
    EXPECT_FALSE(load(buildXm(plainSong(1))));
    EXPECT_EQ(musicSyncValue(), kNoMusicSync);
}

TEST_F(SoundtrackTest, SongsLongerThanTenMinutesAreRefused)
{
    ModuleDescription song = plainSong(4);
    song.speed = 31; // 31 ticks of 3,445 frames per row: 4 x 64 rows last 620 seconds
    song.tempo = 32;
    EXPECT_FALSE(load(buildXm(song)));
    EXPECT_EQ(soundtrack.lengthBytes, 0u);
    EXPECT_EQ(soundtrack.pcm, nullptr);
    song.patterns.resize(3);
    song.orders.resize(3); // 465 seconds
    // Speed and tempo are unchanged, so the earlier refusal was due to length alone.
    EXPECT_TRUE(load(buildXm(song)));
}

TEST_F(SoundtrackTest, MalformedModulesAreRefusedAndLeaveNothingLoaded)
{
    // A good song goes in first, so the failed load has something to clear; otherwise the zero
    // checks below would prove little.
    ASSERT_TRUE(load(buildXm(plainSong(1))));
    std::vector<uint8_t> broken = buildXm(plainSong(1));
    broken.resize(100);
    EXPECT_FALSE(load(broken));
    EXPECT_EQ(soundtrack.lengthBytes, 0u);
    EXPECT_EQ(soundtrack.rowCount, 0u);
    EXPECT_FALSE(soundtrackLoad(broken.data(), 0));
}

TEST_F(SoundtrackTest, LoudMixesAreClippedNotWrapped)
{
    ModuleDescription song = plainSong(1);
    song.channels = 8;
    // plainSong made this pattern with 4 channels; it is replaced to match the new count of 8.
    song.patterns[0] = BuilderPattern(64, 8);
    BuilderSample square;
    for (int i = 0; i < 64; ++i)
        square.frames.push_back(i < 32 ? 32767 : -32767);
    square.sixteenBit = true;
    square.loopType = 1;
    square.loopLength = 64;
    song.instruments[0].samples[0] = square;
    for (int channel = 0; channel < 8; ++channel)
        song.patterns[0].at(0, channel) = {49, 1, 0, 0, 0};
    // Eight identical full-scale notes start together, so their sum can exceed the 16-bit range.
    ASSERT_TRUE(load(buildXm(song)));
    int atCeiling = 0, atFloor = 0;
    for (uint32_t i = 0; i + 1 < soundtrack.lengthBytes / 2; ++i) {
        atCeiling += soundtrack.pcm[i] == 32767;
        atFloor += soundtrack.pcm[i] == -32768;
    }
    EXPECT_GT(atCeiling, 1000);
    EXPECT_GT(atFloor, 1000);
    // Wrapping would put values of the wrong sign between the flat tops: a square wave that is
    // clipped has only its two rails and the short ramps between them.
    int oddSamples = 0;
    // Samples of the two channels alternate, so the neighbours in the same channel are 2 apart.
    // The bounds keep both of them inside the buffer.
    for (uint32_t i = 2; i + 2 < soundtrack.lengthBytes / 2; ++i)
        oddSamples += soundtrack.pcm[i] > 0 && soundtrack.pcm[i - 2] == -32768 && soundtrack.pcm[i + 2] == -32768;
    EXPECT_EQ(oddSamples, 0);
}

TEST(SoundtrackPanning, StereoImageIsNarrowedTo80Percent)
{
    // The distance from the centre, 128, is scaled by 0.8 and cut towards zero: 51 is 77 below,
    // 61.6 becomes 61, giving 67; 204 is 76 above, 60.8 becomes 60, giving 188. That is why 127
    // and 129 both land on 128.
    const std::pair<int, int> cases[] = {{51, 67}, {204, 188}, {0, 26}, {255, 229}, {128, 128}, {127, 128}, {129, 128}, {138, 136}};
    for (const auto& [pan, narrowed] : cases)
        EXPECT_EQ(narrowStereoPan(uint8_t(pan)), narrowed) << pan;
}

TEST_F(SoundtrackTest, RecordingModeHandsTheSongToTheRecorder)
{
    recorder.recordingMode = 1;
    recorder.fps = 70;
    recorder.recordWidth = 640;
    recorder.recordHeight = 480;
    // Music off must change the recorder's copy to silence without changing its length.
    recorder.musicEnabled = 0;
    ASSERT_TRUE(load(buildXm(plainSong(1))));
    EXPECT_EQ(recorder.soundtrackFrames, soundtrack.lengthBytes / 4);
    // 350 tail frames are five seconds at 70 frames per second.
    EXPECT_EQ(recorder.tailFrameCount, 350u);
    // Stops the test here on null, because the loop below reads through the pointer.
    ASSERT_NE(recorder.soundtrackCopy, nullptr);
    bool silent = true;
    for (uint32_t i = 0; i < recorder.soundtrackFrames * 2; ++i)
        silent = silent && recorder.soundtrackCopy[i] == 0;
    EXPECT_TRUE(silent) << "Music off records silence";
    recorderReleaseSoundtrack();
    recorder.recordWidth = 0; // an unarmed recorder refuses, and so the load fails
    EXPECT_FALSE(load(buildXm(plainSong(1))));
}

} // namespace
