// record_arguments.h -- the /record FPS WIDTH HEIGHT switch, and /scene N, which starts a run
// (or a recording, of that scene alone) at a scene.
//
// Platform-free: the Windows entry point shows the usage box and exits with code 2 when
// parseRecordArgumentList reports a usage error.
#pragma once

#include <cstdint>

constexpr uint32_t kRecordMaxFps = 240;
constexpr uint32_t kRecordMinSize = 16;
constexpr uint32_t kRecordMaxSize = 8192;
constexpr uint32_t kSceneNumberMax = 10; // scenes count from 1, the opening, to 10, the closing picture

constexpr char kRecordCaption[] = "Fenn recording";
constexpr char kRecordUsage[] = "Usage: Fenn.exe /record <fps> <width> <height> [/scene <n>]\n"
                                "Example: /record 70 640 480\n"
                                "FPS: 1-240. Width and height: 16-8192 pixels.\n"
                                "/scene <n>: start at scene n, from 1 (the opening) to 10 (the closing picture);\n"
                                "with /record, record that scene alone.";

struct RecordRequest {
    bool requested = false; // a valid /record was given
    uint32_t fps = 0;       // 1..240
    uint32_t width = 0;     // 16..8192
    uint32_t height = 0;    // 16..8192
    uint32_t scene = 0;     // /scene N: 1..10; 0 when not given
};

// Parses a whole decimal number in 1..bound: digits only (leading zeros allowed; no sign, no
// blanks, not empty). Accumulates in 32 bits and refuses before any step could pass the bound.
bool parseBoundedNumber(const char* text, uint32_t bound, uint32_t* out);

// Scans the arguments after the program name for "/record" (any case) and its three numbers,
// and for "/scene" and its number. Other arguments are skipped. False on a usage error: a second
// /record or /scene, a missing number or a number out of range; request is then left as it was.
bool parseRecordArgumentList(int argc, const char* const* argv, RecordRequest* request);
