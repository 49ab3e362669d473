// recorder_win.h -- the recording's Windows side: usage box, capture surface, the file on disk,
// the capture-paint message and finishing with its one failure message.
#pragma once

#include <windows.h>

#include <cstdint>

// Parses /record from the narrow arguments and arms the recorder. On a usage error shows the
// usage box (no owner, "Fenn recording", error icon) and returns false: the caller exits with 2.
bool parseRecordArguments(int argc, char** argv);

// Demo thread, after every hand-off in recording mode: captures the output frames now due
// (each through a sent capture-paint message) and advances the clock. After a failure it
// posts WM_CLOSE, which ends the run.
void recorderStepDemoFrame(HWND window);

// User interface thread, inside a capture paint: the composed frame in dc, width x height.
// The first capture creates the capture surface and the file.
void recorderCaptureFrame(HDC dc, int32_t width, int32_t height);

// User interface thread: the production has ended; the interlude is recorded next.
void recorderBeginTail(HWND window);

// User interface thread: records one interlude frame; true while more are due.
bool recorderTailStep(HWND window);

// User interface thread, after the message loop has ended, in every run: completes the file and
// gives it its final name, releases everything, and reports a failure once, owned by window
// (unless it came before the file and has already shown a message of its own).
void recorderFinish(HWND window);
