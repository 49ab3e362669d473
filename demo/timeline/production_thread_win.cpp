// production_thread_win.cpp -- the demo thread's entry and exit path.
#include "demo/timeline/production_thread_win.h"

#include "app/host_win.h"
#include "audio/output/audio_output.h"
#include "demo/frame/pacing.h"
#include "demo/frame/vga_frame.h"
#include "demo/timeline/test_pattern.h"

#include <cstring>

DWORD WINAPI productionThreadMain(LPVOID)
{
    beginFramePacing();
    resetVgaFrame();
    std::memset(vgaFrame.pixels, 0, sizeof vgaFrame.pixels);

    playTestPattern();
    endProductionThread();
}

void endProductionThread()
{
    // ExitThread skips destructors: nothing on the demo thread's stack owns a resource, since
    // the engine keeps all its state in fixed records.
    playbackStop();
    PostMessageA(hostState.mainWindow, WM_APP_CLOSE_MENU, 0, 0);
    ExitThread(0);
}
