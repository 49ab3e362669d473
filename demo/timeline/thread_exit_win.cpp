// thread_exit_win.cpp -- the demo thread's one exit path.
#include "demo/timeline/production_thread_win.h"

#include "app/host_win.h"
#include "audio/output/audio_output.h"

void endProductionThread()
{
    // ExitThread skips destructors: nothing on the demo thread's stack owns a resource, since
    // the engine keeps all its state in fixed records.
    playbackStop();
    PostMessageA(hostState.mainWindow, WM_APP_CLOSE_MENU, 0, 0);
    ExitThread(0);
}
