// pacing.h -- the 70 Hz retrace wait, the emulated millisecond clock and the frame hand-off.
//
// The production paced itself on the VGA vertical retrace at 70 Hz. waitRetrace() ends the
// current frame: it waits until the frame is due on a schedule of 14 2/7 ms (seven frames in
// exactly 100 ms), copies the frame to presentedFrame under the frame lock and asks for a paint.
// A frame 100 ms late or more restarts the schedule from now instead of rushing to catch up.
//
// Demo thread only. The user is served in servicePauseAndQuit(): quitRequested ends the thread
// (it does not return), paused blocks in 10 ms sleeps with the time spent paused taken out of
// runTimeMs(), so every animation resumes where it stopped. In recording mode nothing waits:
// the clock is the recording's sample counter and each hand-off steps the recording.
#pragma once

#include <atomic>
#include <cstdint>

struct FramePacing {
    uint32_t deadlineMs;      // clock reading at which the next frame may be handed off
    uint32_t carrySevenths;   // fractional part of the deadline in sevenths of a ms, 0..6
    uint32_t pauseStartMs;    // clock reading when the current pause began
    uint32_t pausedTotalMs;   // ms spent paused since this run began
    uint32_t framesHandedOff; // hand-offs since process start; never reset, wraps
    // A run played ahead unseen (to find where the scenes start) keeps these; a seen run has 0s.
    uint32_t hidden;          // 1: recording-style clock, no hand-off, no pause or quit served
    uint32_t hiddenFrames;    // frames the unseen run has handed off
    uint32_t hiddenSampleRate; // its clock's sample frames per second
    uint32_t runOriginMs;     // runTimeMs() at the production's first frame (0 after a jump)
};

// How long the effects take per frame, retrace waits, pauses and idle sleeps excluded. The demo
// thread measures; the overlay on the user interface thread reads the two published words, so
// they are relaxed atomics like the flags in demo_control.h (each is meaningful on its own).
struct RenderWorkMeter {
    uint64_t frequency;        // counter ticks per second
    uint64_t halfSecondTicks;  // publishing window
    uint64_t windowStart;      // counter at the start of the window
    uint64_t sliceStart;       // counter when the current measured slice began
    uint64_t accumulatedTicks; // measured ticks in this window
    uint32_t framesInWindow;
    uint32_t measuring;        // a slice is being measured
    uint32_t wasMeasuring;     // measuring, as it was before suspendWork()
    std::atomic<uint32_t> averageMicroseconds; // published: mean work per frame in the last window
    std::atomic<uint32_t> valid;               // published: averageMicroseconds holds a measurement
};

extern FramePacing framePacing;
extern RenderWorkMeter renderWorkMeter;

// Called at every frame an unseen run "hands off", after its clock has moved: where the run
// that plays it ahead takes its turn or ends it. Null: nothing.
extern void (*hiddenFrameDone)();

// Spends milliseconds the demo thread would otherwise sleep (waiting for the retrace, idling,
// paused) on other work; returns false, having done nothing, when there is none, and the
// thread sleeps. Null: always sleep. The unseen run of the scenes uses it (scenes.h).
extern bool (*spendIdleTime)(uint32_t milliseconds);

// Turns the current run into an unseen one: time is a sample clock at rate that moves by
// 1/70 second per frame, as in a recording, starting at 0; frames go nowhere; the user is not
// served. It lasts until the pacing state is replaced (beginFramePacing or a restore).
void beginHiddenPacing(uint32_t sampleRate);

// The unseen run's clock in sample frames: frames x rate / 70.
uint64_t hiddenClockSamples();

// Starts a run: the meter reset, the first frame due at once, no time paused.
void beginFramePacing();

uint32_t clockMs();   // timeGetTime, or in recording mode samples x 1000 / rate
uint32_t runTimeMs(); // clockMs() less the time spent paused: the time base of all effects

void waitRetrace();
void idleSlice();
void servicePauseAndQuit();
void handOffFrame();

void resetMeter();
void beginWork();
void endWork();
void suspendWork();
void resumeWork();
void frameDone();
