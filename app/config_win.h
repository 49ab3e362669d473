// config_win.h -- reading the configuration file at start-up.
#pragma once

#include <cstdint>

// Loads fileName (a bare name, looked up beside the executable) into crtSettings and the two
// presentation switches behind aspectTarget and stretchTarget (either may be null). With
// /saveconfig it first writes the commented template when the file does not exist. Never
// fails: problems end in defaults, and a path that cannot be formed or a template that cannot
// be written shows one warning box with the given caption.
void loadCrtConfiguration(const char* fileName, const char* caption, uint32_t* aspectTarget,
                          uint32_t* stretchTarget);
