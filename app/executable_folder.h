// executable_folder.h -- the folder of the executable, as a current directory.
//
// At start the executable's folder becomes the current directory, so that recordings and other
// relative names land beside the program. Platform-free: host_win.cpp hands over the path
// GetModuleFileNameA gave.
#pragma once

#include <cstdint>

constexpr uint32_t kExecutablePathBytes = 260; // MAX_PATH

// The folder of modulePath (moduleLength characters) into folder: the path cut at its last
// backslash. A drive root keeps its backslash ("C:\"), since "C:" alone names the current
// folder of drive C, wherever that is. False when the path is empty, cut (moduleLength of
// kExecutablePathBytes or more) or holds no backslash.
bool executableFolder(const char* modulePath, uint32_t moduleLength, char (&folder)[kExecutablePathBytes]);
