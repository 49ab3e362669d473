// frame_lock_win.cpp -- the frame lock as a Windows critical section.
#include "demo/frame/frame_lock.h"

#include <windows.h>

namespace {
CRITICAL_SECTION frameLock;
}

void initFrameLock() { InitializeCriticalSection(&frameLock); }
void deleteFrameLock() { DeleteCriticalSection(&frameLock); }
void enterFrameLock() { EnterCriticalSection(&frameLock); }
void leaveFrameLock() { LeaveCriticalSection(&frameLock); }
