// pacing.cpp -- retrace wait, emulated clock, pause and quit, hand-off and the render-work meter.
#include "demo/frame/pacing.h"

#include "demo/frame/demo_control.h"
#include "demo/frame/pacing_host.h"
#include "demo/frame/vga_frame.h"

#include <cmath>
#include <cstring>

FramePacing framePacing;
RenderWorkMeter renderWorkMeter;
void (*hiddenFrameDone)() = nullptr;
bool (*spendIdleTime)(uint32_t milliseconds) = nullptr;

namespace {

// A frame this late (ms) restarts the schedule instead of being caught up.
constexpr int32_t kLateResetMs = 100;
// One 70 Hz period is 14 2/7 ms: 14 whole milliseconds plus 2 sevenths.
constexpr uint32_t kPeriodWholeMs = 14;
constexpr uint32_t kPeriodSevenths = 2;
constexpr uint32_t kPausePollMs = 10;

void idleFor(uint32_t milliseconds)
{
    if (!spendIdleTime || !spendIdleTime(milliseconds))
        pacingSleepMs(milliseconds);
}

} // namespace

void beginFramePacing()
{
    resetMeter();
    framePacing.deadlineMs = clockMs();
    framePacing.carrySevenths = 0;
    framePacing.pauseStartMs = 0;
    framePacing.pausedTotalMs = 0;
    framePacing.hidden = 0;
    framePacing.hiddenFrames = 0;
    framePacing.runOriginMs = framePacing.deadlineMs;
}

void beginHiddenPacing(uint32_t sampleRate)
{
    framePacing.hidden = 1;
    framePacing.hiddenFrames = 0;
    framePacing.hiddenSampleRate = sampleRate;
    framePacing.pausedTotalMs = 0;
    framePacing.runOriginMs = 0;
}

uint64_t hiddenClockSamples()
{
    return uint64_t(framePacing.hiddenFrames) * framePacing.hiddenSampleRate / 70;
}

uint32_t clockMs()
{
    if (framePacing.hidden) // the same arithmetic as a recording's clock, so the same frames
        return framePacing.hiddenSampleRate == 0 ? 0
                                                 : uint32_t(hiddenClockSamples() * 1000u / framePacing.hiddenSampleRate);
    if (!demoControl.recordingMode)
        return pacingTimeMs();
    // 64-bit product, unsigned division, quotient truncated to 32 bits: time moves only as
    // frames are handed off, however long they take to compute.
    const uint64_t rate = pacingRecordingSampleRate();
    if (rate == 0)
        return 0;
    return uint32_t(pacingRecordingClock() * 1000u / rate);
}

uint32_t runTimeMs()
{
    return clockMs() - framePacing.pausedTotalMs;
}

void waitRetrace()
{
    endWork();
    if (framePacing.hidden) {
        ++framePacing.framesHandedOff;
        frameDone();
        ++framePacing.hiddenFrames;
        if (hiddenFrameDone)
            hiddenFrameDone();
        beginWork();
        return;
    }
    if (demoControl.recordingMode) {
        servicePauseAndQuit();
        handOffFrame();
        frameDone();
        pacingRecordStep();
        beginWork();
        return;
    }

    int32_t late;
    for (;;) {
        servicePauseAndQuit();
        late = int32_t(clockMs() - framePacing.deadlineMs); // signed: the clock wraps
        if (late >= 0)
            break;
        idleFor(1);
    }
    if (late >= kLateResetMs)
        framePacing.deadlineMs = clockMs(); // drop the backlog

    framePacing.deadlineMs += kPeriodWholeMs;
    framePacing.carrySevenths += kPeriodSevenths;
    if (framePacing.carrySevenths >= 7) { // a whole millisecond of sevenths: carry it
        framePacing.carrySevenths -= 7;
        framePacing.deadlineMs += 1;
    }

    handOffFrame();
    frameDone();
    beginWork();
}

void idleSlice()
{
    servicePauseAndQuit();
    if (demoControl.recordingMode || framePacing.hidden)
        return;
    suspendWork();
    idleFor(1);
    resumeWork();
}

void servicePauseAndQuit()
{
    if (framePacing.hidden) // the user acts on the run that is seen, never on this one
        return;
    if (flagSet(demoControl.quitRequested))
        pacingEndThread();
    if (!flagSet(demoControl.paused))
        return;

    suspendWork();
    framePacing.pauseStartMs = clockMs();
    pacingPausePlayback();
    do {
        if (flagSet(demoControl.quitRequested))
            pacingEndThread();
        idleFor(kPausePollMs);
    } while (flagSet(demoControl.paused));
    pacingResumePlayback();

    const uint32_t now = clockMs();
    framePacing.deadlineMs = now; // the first frame after a pause is due at once
    framePacing.pausedTotalMs += now - framePacing.pauseStartMs;
    resumeWork();
}

void handOffFrame()
{
    ++framePacing.framesHandedOff;
    pacingLockFrame();
    std::memcpy(presentedFrame.bitmapInfo, vgaFrame.bitmapInfo, kBitmapInfoBytes);
    std::memcpy(presentedFrame.pixels, vgaFrame.pixels, kVgaPixelBytes);
    presentedFrame.lineCount = kVgaHeight;
    pacingUnlockFrame();
    setFlag(demoControl.productionMs, runTimeMs() - framePacing.runOriginMs);
    pacingRequestRepaint(); // coalesced by Windows: a slow paint drops frames, never delays us
}

void resetMeter()
{
    RenderWorkMeter& m = renderWorkMeter;
    m.measuring = 0;
    m.framesInWindow = 0;
    m.accumulatedTicks = 0;
    m.valid.store(0, std::memory_order_relaxed);
    m.frequency = pacingCounterFrequency();
    m.halfSecondTicks = m.frequency / 2;
    m.windowStart = pacingCounter();
}

void beginWork()
{
    renderWorkMeter.sliceStart = pacingCounter();
    renderWorkMeter.measuring = 1;
}

void endWork()
{
    RenderWorkMeter& m = renderWorkMeter;
    if (!m.measuring)
        return;
    m.accumulatedTicks += pacingCounter() - m.sliceStart;
    m.measuring = 0;
}

void suspendWork()
{
    renderWorkMeter.wasMeasuring = renderWorkMeter.measuring;
    endWork();
}

void resumeWork()
{
    if (renderWorkMeter.wasMeasuring)
        beginWork();
}

void frameDone()
{
    RenderWorkMeter& m = renderWorkMeter;
    ++m.framesInWindow;
    const uint64_t now = pacingCounter();
    if (now - m.windowStart < m.halfSecondTicks || m.frequency == 0)
        return;
    const long double microseconds =
        (long double)m.accumulatedTicks / (long double)m.frequency * 1000000.0L / m.framesInWindow;
    m.averageMicroseconds.store(uint32_t(std::llround(microseconds)), std::memory_order_relaxed);
    m.valid.store(1, std::memory_order_relaxed);
    m.framesInWindow = 0;
    m.accumulatedTicks = 0;
    m.windowStart = now;
}
