// frame_lock.h -- the one lock between the demo thread and the user interface thread.
//
// It guards presentedFrame and nothing else, and is held only for a copy: never across a wait,
// an allocation, a GDI or Direct3D call, or another lock. The host creates it before the demo
// thread first starts and deletes it at shutdown.
#pragma once

void initFrameLock();
void deleteFrameLock();
void enterFrameLock();
void leaveFrameLock();
