// pacing_host_win.cpp -- the frame pacing's link to the host, audio and recording.
#include "demo/frame/pacing_host.h"

#include "app/host_win.h"
#include "audio/output/audio_output.h"
#include "demo/frame/frame_lock.h"
#include "demo/timeline/production_thread_win.h"
#include "record/recorder/recorder.h"
#include "record/recorder/recorder_win.h"

// Thin forwards that tie the frame pacing to the frame lock, the main window, playback and the
// recorder, keeping those headers out of the pacing code.
void pacingLockFrame() { enterFrameLock(); }
void pacingUnlockFrame() { leaveFrameLock(); }

// FALSE skips erasing the background, so the old picture stays up until the paint replaces it.
void pacingRequestRepaint() { InvalidateRect(hostState.mainWindow, nullptr, FALSE); }

void pacingPausePlayback() { playbackPause(); }
void pacingResumePlayback() { playbackResume(); }

uint64_t pacingRecordingClock() { return recordingClock(); }
uint32_t pacingRecordingSampleRate() { return recorder.sampleRate; }
void pacingRecordStep() { recorderStepDemoFrame(hostState.mainWindow); }

// Declared noreturn, so endProductionThread() must never come back here.
void pacingEndThread() { endProductionThread(); }
