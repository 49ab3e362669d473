// recorder_win.h -- the recording's Windows side: usage box, per-frame step, finishing.
#pragma once

#include <windows.h>

#include <cstdint>

// Parses /record from the narrow arguments and arms the recorder. On a usage error shows the
// usage box (no owner, "Fenn recording", error icon) and returns false: the caller exits with 2.
bool parseRecordArguments(int argc, char** argv);

// Demo thread, after every hand-off in recording mode.
void recorderStepDemoFrame(HWND window);

// User interface thread, inside a capture paint: the composed frame in dc, width x height.
void recorderCaptureFrame(HDC dc, int32_t width, int32_t height);

// User interface thread, after the message loop has ended, in every run.
void recorderFinish(HWND window);
