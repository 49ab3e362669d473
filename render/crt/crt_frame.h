// crt_frame.h -- one frame's work for the CRT chain, and the pipeline that runs it.
//
// The preparation (crt_preparation.h) fills a CrtFrame for every CRT paint and hands it to
// runCrtChain(), which uploads what changed, runs up to nine passes of the CRT compute shader
// (render/shaders/crt.hlsl) over integer pixel buffers and reads the finished picture, and the
// updated persistence history, back into the memory the frame points to. The Windows build
// implements it with Direct3D 11 (crt_gpu_win.cpp); tests link a double that runs the CPU
// reference instead (crt_reference.h).
//
// Pictures are words 0x00RRGGBB, top row first. The working pictures are "padded":
// (sourceWidth + 2) x (sourceHeight + 2) words, row stride sourceWidth + 2, source pixel
// (u, v) at (u + 1, v + 1), surrounded by a black one-pixel frame.
//
// User interface thread only.
#pragma once

#include <cstdint>

// One entry of the geometry map per output pixel: the padded index of the top-left of four
// taps and their weights in 1/256 (scanline and vignette brightness included, sum 0..256).
// The shader reads it as the words index, w00 | w10 << 16, w01 | w11 << 16 (the Direct3D
// chain adds a fourth, unused, so an entry is one four-word element).
struct CrtMapEntry {
    uint32_t index; // top-left tap; the others are index + 1, + stride, + stride + 1
    uint16_t w00;   // top-left weight
    uint16_t w10;   // top-right weight
    uint16_t w01;   // bottom-left weight
    uint16_t w11;   // bottom-right weight
};
static_assert(sizeof(CrtMapEntry) == 12, "a map entry is three words: index and two weight pairs");

struct CrtFrame {
    const uint8_t* pixels;          // sourceHeight rows of palette indices, sourcePitch apart
    const uint32_t* palette;        // 256 colours 0x00RRGGBB
    const CrtMapEntry* map;         // outputWidth x outputHeight entries
    uint32_t* output;               // receives outputWidth x outputHeight words
    uint32_t* history;              // padded persistence history, read and rewritten
    const uint32_t* columnOffsets;  // sourceWidth chromatic offsets in 1/256 pixel
    const uint32_t* rowOffsets;     // sourceHeight chromatic offsets in 1/256 pixel
    uint32_t sourceWidth;
    uint32_t sourceHeight;
    uint32_t outputWidth;
    uint32_t outputHeight;
    uint32_t sourcePitch;           // bytes between source rows, at least sourceWidth
    uint32_t mapGeneration;         // changes whenever map holds a new map
    uint32_t glow;                  // effect switches, 0 or 1
    uint32_t bloom;
    uint32_t persistence;
    uint32_t colorBleeding;
    uint32_t chromaticSeparation;
    uint32_t rgbMask;
    uint32_t glowThreshold;         // 0..255
    uint32_t glowStrength;          // per cent
    uint32_t bloomThreshold;        // 0..255
    uint32_t bloomStrength;         // per cent
    uint32_t bleedSide;             // sixteenths, 0..8
    uint32_t bleedCenter;           // sixteenths, 16 - 2 x bleedSide
    uint32_t maskStrength;          // 1/256, 0..128
    uint32_t persistenceGain;       // 256ths of the history kept this frame, 0..256
    uint32_t persistenceReset;      // 1: the history is not valid; start a new one
};

// Runs the chain for one frame. False when the device is missing or fails, or memory runs
// short; the device owner has then been told (reportGpuFailure or reportOutOfMemory) and
// frame.output holds nothing usable.
bool runCrtChain(const CrtFrame& frame);

// Releases every GPU resource of the chain; the next run creates them again. Safe to repeat.
void releaseCrtResources();

// Whether the most recent runCrtChain() completed.
bool crtLastRunOk();

// What the chain holds: its buffers on the device (now and at most since the start) and its own
// blocks in the processor's memory. The preparation's map and picture are not counted here.
struct CrtMemory {
    uint64_t deviceBytes;
    uint64_t peakDeviceBytes;
    uint64_t hostBytes;
};
CrtMemory crtGpuMemory();
