// production_thread_win.h -- the demo thread: one run of the production from start to end.
#pragma once

#include <windows.h>

// Thread entry: plays one run and ends through endProductionThread with exit code 0. The host
// names only this entry; Fenn.exe links the production's (production_thread_win.cpp), and the
// end-to-end test program links a known moving picture in its place.
DWORD WINAPI productionThreadMain(LPVOID);

// The one way the demo thread ends, from anywhere in it: stops the soundtrack, asks the user
// interface thread to close any open menu and ends the thread.
[[noreturn]] void endProductionThread();
