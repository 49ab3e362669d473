// production_thread_win.cpp -- the demo thread's entry: one run of the production.
#include "demo/timeline/production_thread_win.h"

#include "demo/timeline/production.h"

DWORD WINAPI productionThreadMain(LPVOID)
{
    playProduction();
    endProductionThread();
}
