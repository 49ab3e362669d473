// audio_output_test.cpp -- playback, the three clocks, pause, volume and recording marks.
#include "audio/output/audio_output.h"
#include "audio/soundtrack/soundtrack.h"
#include "record/recorder/recorder.h"
#include "tests/audio/fake_wave_out.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Drives the audio output through its public calls while a simulated device and counter stand in
// for the hardware. A test opens the output, loads a silent soundtrack, starts playback, then
// moves one of three clocks: the counter, the device position or the recorder's sample clock. It
// then compares the reported position, the logged device calls or the recorder's marks. The
// output, recorder, soundtrack and fake are globals, so the fixture resets them before each test.
constexpr uint32_t kRate = 44100;

class AudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeWave = FakeWaveOut{};
        audioOutput = AudioOutput{};
        deviceVolumePercent = 100;
        recorder = RecorderState{};
        soundtrack = Soundtrack{};
    }

    void TearDown() override
    {
        // The samples come from calloc in loadSilence, so free matches. After audioClose the
        // pointer is null and free does nothing.
        std::free(soundtrack.pcm);
        soundtrack = Soundtrack{};
        EXPECT_EQ(fakeWave.lockDepth, 0) << "every operation leaves the audio lock";
    }

    // A loaded soundtrack of the given length, as the soundtrack loader leaves it.
    void loadSilence(uint32_t frames)
    {
        // A frame is 4 bytes, two 16-bit channels, and calloc's zeros are silence.
        soundtrack.pcm = static_cast<int16_t*>(std::calloc(frames, 4));
        soundtrack.lengthBytes = soundtrack.capacityBytes = frames * 4;
        soundtrack.sampleRate = kRate;
    }

    // Takes the audio lock around the query and releases it before returning, which keeps
    // lockDepth balanced for the check in TearDown.
    uint64_t position()
    {
        enterAudioLock();
        const uint64_t p = playbackPosition();
        leaveAudioLock();
        return p;
    }

    // Moves the simulated counter without waiting: 2.5 seconds at 10 MHz adds 25,000,000 ticks.
    void advanceSeconds(double seconds) { fakeWave.counter += uint64_t(seconds * double(fakeWave.frequency)); }
};

TEST_F(AudioOutputTest, EverythingIsHarmlessBeforeTheOutputIsOpened)
{
    // With a soundtrack present, the refusals below come from the unopened output and not from
    // missing music.
    loadSilence(100);
    EXPECT_FALSE(playbackStart());
    EXPECT_FALSE(playbackPause());
    EXPECT_FALSE(playbackResume());
    playbackStop();
    audioClose();
    EXPECT_TRUE(fakeWave.calls.empty());
}

TEST_F(AudioOutputTest, CounterClockAdvancesAtTheSampleRateWithoutADevice)
{
    ASSERT_TRUE(audioOpen(NoDevice, kRate));
    EXPECT_EQ(position(), 0u) << "nothing plays yet";
    EXPECT_FALSE(playbackStart()) << "no soundtrack loaded";
    loadSilence(kRate * 10);
    ASSERT_TRUE(playbackStart());
    advanceSeconds(2.5);
    EXPECT_EQ(position(), kRate * 5 / 2);
    advanceSeconds(20); // the counter clock has no end
    // 22.5 seconds is 992,250 frames, well past the 441,000 that were loaded.
    EXPECT_EQ(position(), kRate * 45 / 2);
    EXPECT_TRUE(fakeWave.calls.empty()) << "no device is touched";
}

TEST_F(AudioOutputTest, PauseHoldsThePositionAndResumeContinuesFromIt)
{
    ASSERT_TRUE(audioOpen(NoDevice, kRate));
    loadSilence(kRate * 10);
    ASSERT_TRUE(playbackStart());
    advanceSeconds(1);
    ASSERT_TRUE(playbackPause());
    // Much longer than the whole soundtrack, so any time leaking through the pause would show in
    // the position.
    advanceSeconds(300);
    EXPECT_EQ(position(), kRate);
    ASSERT_TRUE(playbackResume());
    advanceSeconds(0.5);
    // One second before the pause and half a second after it: 66,150 frames, with none of the 300
    // seconds counted.
    EXPECT_EQ(position(), kRate * 3 / 2);
}

TEST_F(AudioOutputTest, StopForgetsThePositionAndStartBeginsAgainAtZero)
{
    ASSERT_TRUE(audioOpen(NoDevice, kRate));
    loadSilence(kRate * 10);
    ASSERT_TRUE(playbackStart());
    advanceSeconds(3);
    ASSERT_TRUE(playbackStart()); // while playing: from the top
    EXPECT_EQ(position(), 0u);
    advanceSeconds(1);
    playbackStop();
    EXPECT_EQ(position(), 0u);
}

TEST_F(AudioOutputTest, DeviceClockAndItsFailures)
{
    ASSERT_TRUE(audioOpen(DefaultDevice, kRate));
    loadSilence(kRate * 10);
    ASSERT_TRUE(playbackStart());
    // The exact order matters: the device is reset before a buffer is prepared, and the volume is
    // set before the write that starts the sound. Plain "reset" shows that no buffer was prepared
    // at that point.
    EXPECT_EQ(fakeWave.calls, (std::vector<std::string>{"open", "reset", "prepare", "volume", "write"}));
    fakeWave.devicePosition = 12345;
    EXPECT_EQ(position(), 12345u);
    ASSERT_TRUE(playbackPause());
    fakeWave.positionWorks = false; // a device that cannot say: the position saved at the pause
    EXPECT_EQ(position(), 12345u);
    playbackStop();
    // The fake logs this name when a prepared buffer was still held, so the stop has released it,
    // and no device call followed.
    EXPECT_EQ(fakeWave.calls.back(), "reset+unprepare");
}

TEST_F(AudioOutputTest, ABufferTheDeviceRefusesFailsTheStart)
{
    ASSERT_TRUE(audioOpen(DefaultDevice, kRate));
    loadSilence(kRate);
    fakeWave.writeWorks = false;
    EXPECT_FALSE(playbackStart());
    EXPECT_EQ(position(), 0u);
    fakeWave.writeWorks = true;
    // Writing works again here, so this second refusal can come from the prepare step alone.
    fakeWave.prepareWorks = false;
    EXPECT_FALSE(playbackStart());
}

TEST_F(AudioOutputTest, NoDeviceMeansOpenFailsSoTheCallerCanFallBack)
{
    fakeWave.deviceAvailable = false;
    EXPECT_FALSE(audioOpen(DefaultDevice, kRate));
    // The same output state accepts the counter clock right after the failed device open.
    EXPECT_TRUE(audioOpen(NoDevice, kRate));
    loadSilence(kRate);
    EXPECT_TRUE(playbackStart());
}

TEST_F(AudioOutputTest, VolumeIsClampedSentToBothChannelsAndReappliedAtStart)
{
    ASSERT_TRUE(audioOpen(DefaultDevice, kRate));
    EXPECT_TRUE(setOutputVolume(50));
    // Half of 0xFFFF, rounded down, is 0x7FFF, and it appears in both 16-bit halves, one per
    // channel.
    EXPECT_EQ(fakeWave.lastVolume, 0x7FFF7FFFu);
    EXPECT_TRUE(setOutputVolume(150));
    EXPECT_EQ(deviceVolumePercent.load(), 100u);
    EXPECT_EQ(fakeWave.lastVolume, 0xFFFFFFFFu);
    EXPECT_TRUE(setOutputVolume(0));
    EXPECT_EQ(fakeWave.lastVolume, 0u);
    // A marker value: only a volume call made during playbackStart can turn it back into 0.
    fakeWave.lastVolume = 0x12345678;
    loadSilence(kRate);
    ASSERT_TRUE(playbackStart());
    EXPECT_EQ(fakeWave.lastVolume, 0u) << "mute survives a restart";
}

TEST_F(AudioOutputTest, RecordingUsesTheRecordingClockAndMarksTheMusic)
{
    // Set before audioOpen, which must pass over the requested device in this mode.
    recorder.recordingMode = 1;
    ASSERT_TRUE(audioOpen(DefaultDevice, kRate));
    EXPECT_TRUE(fakeWave.calls.empty()) << "no device in recording mode";
    loadSilence(kRate * 10);
    recorder.clockSamples = 61740; // 1.4 s into the production
    ASSERT_TRUE(playbackStart());
    EXPECT_EQ(recorder.musicStart, 61740u);
    EXPECT_EQ(position(), 0u);
    // Position is the recorder's clock minus the music's start mark: 62,739 - 61,740 = 999.
    recorder.clockSamples = 61740 + 999;
    advanceSeconds(100); // wall-clock time does not matter
    EXPECT_EQ(position(), 999u);
    playbackStop();
    EXPECT_EQ(recorder.musicStop, 61740u + 999);
    // Moves the clock on, so a second stop that rewrote the mark would be noticed.
    recorder.clockSamples += 5000;
    playbackStop(); // only the first stop counts
    EXPECT_EQ(recorder.musicStop, 61740u + 999);
}

TEST_F(AudioOutputTest, CloseUnloadsTheSoundtrackAndClosesTheDevice)
{
    ASSERT_TRUE(audioOpen(DefaultDevice, kRate));
    loadSilence(kRate);
    ASSERT_TRUE(playbackStart());
    audioClose();
    EXPECT_EQ(soundtrack.lengthBytes, 0u);
    EXPECT_EQ(soundtrack.pcm, nullptr);
    EXPECT_EQ(fakeWave.calls.back(), "close");
}

} // namespace
