// recorder_win.cpp -- the recording's Windows side.
#include "record/recorder/recorder_win.h"

#include "demo/frame/demo_control.h"
#include "record/recorder/recorder.h"

bool parseRecordArguments(int argc, char** argv)
{
    RecordRequest request;
    if (!parseRecordArgumentList(argc, argv, &request)) {
        MessageBoxA(nullptr, kRecordUsage, kRecordCaption, MB_ICONERROR);
        return false;
    }
    recorderArm(request);
    demoControl.recordingMode = recorder.recordingMode;
    return true;
}

void recorderStepDemoFrame(HWND window)
{
    // Frames are not captured to a file yet: the clock still advances exactly as it will when
    // they are, so the timeline of a recording run is already the recording's.
    recorderAdvanceDemoClock();
}

void recorderCaptureFrame(HDC dc, int32_t width, int32_t height)
{
    // Frames are not written to a file yet.
}

void recorderFinish(HWND window)
{
    // No file is written yet, so there is nothing to complete or report; only the song's copy
    // is released.
    recorderReleaseSoundtrack();
}
