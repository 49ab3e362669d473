// pacing_test.cpp -- the 70 Hz schedule, late frames, pause, quit, recording clock and meter.
#include "demo/frame/demo_control.h"
#include "demo/frame/pacing.h"
#include "demo/frame/vga_frame.h"
#include "record/recorder/recorder.h"
#include "tests/pacing/fake_pacing_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// The ideal schedule written out: frame n is due at floor(n x 100 / 7) ms.
uint32_t idealHandOffMs(uint32_t frame) { return frame * 100 / 7; }

class PacingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeHost.reset();
        recorder = RecorderState{};
    }

    void startAt(uint32_t nowMs)
    {
        fakeHost.nowMs = nowMs;
        beginFramePacing();
    }

    void framesWithNoWork(int count)
    {
        for (int i = 0; i < count; ++i)
            waitRetrace();
    }
};

TEST_F(PacingTest, SevenFramesTakeExactly100Ms)
{
    startAt(0);
    framesWithNoWork(8);
    EXPECT_EQ(fakeHost.handOffTimes, (std::vector<uint32_t>{0, 14, 28, 42, 57, 71, 85, 100}));
}

TEST_F(PacingTest, ScheduleKeepsItsPhaseOverManyFrames)
{
    startAt(5000);
    framesWithNoWork(701);
    ASSERT_EQ(fakeHost.handOffTimes.size(), 701u);
    for (uint32_t n = 0; n < 701; ++n)
        ASSERT_EQ(fakeHost.handOffTimes[n], 5000 + idealHandOffMs(n)) << "frame " << n;
}

TEST_F(PacingTest, ClockWrapDoesNotStallTheSchedule)
{
    const uint32_t start = 0xFFFFFFFFu - 30;
    startAt(start);
    framesWithNoWork(8);
    for (uint32_t n = 0; n < 8; ++n)
        EXPECT_EQ(fakeHost.handOffTimes[n], uint32_t(start + idealHandOffMs(n))) << "frame " << n;
}

TEST_F(PacingTest, FrameLateBy99MsIsHandedAtOnceAndTheScheduleKeepsItsPhase)
{
    startAt(0);
    waitRetrace();          // frame 0 at 0; frame 1 due at 14
    fakeHost.doWork(113);   // now 113: frame 1 is 99 ms late
    framesWithNoWork(10);
    // Frames due at or before 113 go at once; from there on the original schedule holds.
    std::vector<uint32_t> expected = {0};
    for (uint32_t n = 1; n <= 10; ++n)
        expected.push_back(idealHandOffMs(n) <= 113 ? 113 : idealHandOffMs(n));
    EXPECT_EQ(fakeHost.handOffTimes, expected);
}

TEST_F(PacingTest, FrameLateBy100MsRestartsTheSchedule)
{
    startAt(0);
    waitRetrace();          // frame 0 at 0; frame 1 due at 14
    fakeHost.doWork(114);   // now 114: 100 ms late
    framesWithNoWork(8);
    // The schedule starts again from 114; the two sevenths already carried stay with it.
    std::vector<uint32_t> expected = {0};
    for (uint32_t n = 0; n < 8; ++n)
        expected.push_back(114 + 14 * n + (2 + 2 * n) / 7);
    EXPECT_EQ(fakeHost.handOffTimes, expected);
}

TEST_F(PacingTest, HandOffCopiesTheFrameUnderTheLockThenAsksForAPaint)
{
    startAt(0);
    resetVgaFrame();
    for (uint32_t i = 0; i < kVgaPixelBytes; ++i)
        vgaFrame.pixels[i] = uint8_t(i * 7);
    vgaFrame.dac[3][0] = 252;
    refreshVgaColours(0, 256);
    presentedFrame.lineCount = 0;

    waitRetrace();

    EXPECT_EQ(fakeHost.events, (std::vector<std::string>{"lock", "unlock", "repaint"}));
    EXPECT_EQ(presentedFrame.lineCount, 200u);
    EXPECT_EQ(std::memcmp(presentedFrame.pixels, vgaFrame.pixels, kVgaPixelBytes), 0);
    EXPECT_EQ(std::memcmp(presentedFrame.bitmapInfo, vgaFrame.bitmapInfo, kBitmapInfoBytes), 0);
    EXPECT_EQ(framePacing.framesHandedOff >= 1, true);
}

TEST_F(PacingTest, PauseLeavesRunTimeUnchangedAndTheNextFrameGoesAtOnce)
{
    startAt(1000);
    framesWithNoWork(3);                 // 1000, 1014, 1028; next due 1042
    fakeHost.doWork(5);                  // now 1033
    const uint32_t runTimeBefore = runTimeMs();

    setFlag(demoControl.paused, 1);
    fakeHost.onSleep = [](uint32_t) {
        if (fakeHost.nowMs >= 1033 + 2000)
            setFlag(demoControl.paused, 0); // the user resumes after two seconds
    };
    waitRetrace();

    EXPECT_EQ(runTimeMs(), runTimeBefore);
    EXPECT_EQ(fakeHost.handOffTimes.back(), fakeHost.nowMs); // handed off at once after the pause
    EXPECT_GE(framePacing.pausedTotalMs, 2000u);
    const std::vector<std::string>& e = fakeHost.events;
    EXPECT_EQ(std::count(e.begin(), e.end(), "pause"), 1);
    EXPECT_EQ(std::count(e.begin(), e.end(), "resume"), 1);
}

TEST_F(PacingTest, PausedThreadPollsEvery10MsAndQuitsWithin10Ms)
{
    startAt(0);
    waitRetrace();
    setFlag(demoControl.paused, 1);
    uint32_t quitAt = 0;
    fakeHost.onSleep = [&](uint32_t slept) {
        EXPECT_EQ(slept, 10u);
        if (fakeHost.nowMs >= 500 && !quitAt) {
            quitAt = fakeHost.nowMs;
            setFlag(demoControl.quitRequested, 1);
        }
    };
    EXPECT_THROW(waitRetrace(), ThreadEnded);
    EXPECT_LE(fakeHost.nowMs - quitAt, 10u);
    EXPECT_EQ(fakeHost.handOffTimes.size(), 1u); // nothing handed off after the quit
}

TEST_F(PacingTest, QuitEndsTheThreadAtTheNextRetraceWaitAndIdleSlice)
{
    startAt(0);
    setFlag(demoControl.quitRequested, 1);
    EXPECT_THROW(waitRetrace(), ThreadEnded);
    EXPECT_THROW(idleSlice(), ThreadEnded);
    EXPECT_TRUE(fakeHost.handOffTimes.empty());
}

TEST_F(PacingTest, RecordingClockFollowsHandedOffFramesNotWallTime)
{
    demoControl.recordingMode = 1;
    recorder.sampleRate = 44100;
    startAt(123456);
    for (uint32_t n = 1; n <= 500; ++n) {
        fakeHost.doWork(n % 37); // wall-clock work must not matter
        waitRetrace();
        const uint64_t samples = uint64_t(n) * 44100 / 70;
        ASSERT_EQ(clockMs(), uint32_t(samples * 1000 / 44100)) << "after frame " << n;
    }
    EXPECT_EQ(fakeHost.sleeps, 0u); // recording never waits
    EXPECT_EQ(fakeHost.events[3], "step"); // lock, unlock, repaint, then the recording step
}

TEST_F(PacingTest, MeterCountsWorkButNotWaitsOrIdleSleeps)
{
    startAt(0);
    for (int frame = 0; frame < 80; ++frame) {
        fakeHost.doWork(3);  // 3 ms of effect work per frame
        idleSlice();         // 1 ms idle sleep, not work
        waitRetrace();
    }
    ASSERT_EQ(renderWorkMeter.valid.load(), 1u);
    EXPECT_EQ(renderWorkMeter.averageMicroseconds.load(), 3000u);
}

TEST_F(PacingTest, MeterRoundsToTheNearestMicrosecond)
{
    startAt(0);
    fakeHost.counterPerMs = 3000; // 3 MHz counter, so work can be a fraction of a microsecond
    beginFramePacing();
    for (int frame = 0; frame < 40; ++frame) {
        fakeHost.counterExtra += 5; // 5 ticks = 1.667 us more per frame, measured inside the work slice
        waitRetrace();
    }
    ASSERT_EQ(renderWorkMeter.valid.load(), 1u);
    // About 1.6 us of work per frame (the first frame has none), which rounds to 2.
    EXPECT_EQ(renderWorkMeter.averageMicroseconds.load(), 2u);
}

} // namespace
