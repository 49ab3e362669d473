// pacing_host.h -- everything the frame pacing calls outside itself.
//
// Fenn.exe gets these from pacing_host_win.cpp (timeGetTime, Sleep, the performance counter,
// the frame lock, InvalidateRect and the audio and recording subsystems); the unit tests and
// the pacing benchmark link their own. All are called on the demo thread.
#pragma once

#include <cstdint>

uint32_t pacingTimeMs();                  // the millisecond clock (timeGetTime), wraps at 2^32
void pacingSleepMs(uint32_t milliseconds); // give up the processor (Sleep)
uint64_t pacingCounter();                  // high-resolution counter (QueryPerformanceCounter)
uint64_t pacingCounterFrequency();         // its ticks per second

void pacingLockFrame();       // enter the frame lock, which guards presentedFrame only
void pacingUnlockFrame();     // leave it
void pacingRequestRepaint();  // ask the user interface thread to paint (InvalidateRect)

void pacingPausePlayback();   // pause the soundtrack; harmless when nothing plays
void pacingResumePlayback();  // resume it

uint64_t pacingRecordingClock();      // recording mode: sample frames rendered so far
uint32_t pacingRecordingSampleRate(); // recording mode: sample frames per second
void pacingRecordStep();              // recording mode: capture the output frames now due

// Ends the demo thread through its exit path, abandoning whatever effect was running.
[[noreturn]] void pacingEndThread();
