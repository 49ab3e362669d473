// song_render.h -- renders a module to PCM with libxmp, for listening and for the tests.
//
// Native build only (links the system's libxmp). libxmp stands in for the production's own
// player here: it is the independent reference the soundtrack is checked against.
// songRenderWithXmp() plays the module once from the start until the player loops back, at
// `frameRate` frames per second, 16-bit stereo, linear interpolation, with the channels'
// stereo separation at 80 % as the production plays it. Returns false and a reason in
// `error` if libxmp refuses the module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SongRowStart {
    int order = 0;       // sequence position
    int row = 0;         // pattern row
    uint64_t frame = 0;  // first sample frame of the row
};

struct SongRender {
    std::vector<int16_t> pcm;          // interleaved left, right
    std::vector<SongRowStart> rows;    // every row played, in playing order
    std::string formatName;            // libxmp's name of the module's format
    int orderCount = 0;                // length of the order list
    std::vector<int> patternRowCounts; // rows of each pattern
    std::vector<int> orderPatterns;    // pattern index of each order
    int durationMs = 0;                // libxmp's own estimate of the song length
};

bool songRenderWithXmp(const std::vector<uint8_t>& module, int frameRate, SongRender& render, std::string& error);
