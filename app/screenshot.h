// screenshot.h -- the two pictures a screenshot saves, and their names.
//
// F12 saves what the window shows (the paint surface, CRT chain and panels as they are) as a
// 24-bit RGB PNG, "Fenn-shot-N.png", and the emulated VGA frame it was made from as an 8-bit
// paletted PNG, "Fenn-shot-N-vga.png": 320 x 200 palette indices with the frame's 256 colours
// exactly as the player shows them (each 6-bit DAC level times 4). N counts from 1; a number is
// taken only when neither name exists, so nothing is ever overwritten.
//
// Platform-free; screenshot_win.cpp takes the pictures and writes the files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PresentedFrame;

constexpr uint32_t kScreenshotNumberLimit = 9999; // numbers tried before giving up

std::string screenshotName(uint32_t number);    // "Fenn-shot-N.png"
std::string screenshotVgaName(uint32_t number); // "Fenn-shot-N-vga.png"

// The first number from `from` up to kScreenshotNumberLimit whose two names both do not exist,
// or 0 when there is none.
uint32_t freeScreenshotNumber(uint32_t from, const std::function<bool(const std::string& name)>& exists);

// A 32-bit top-down picture of pixel words 0x00RRGGBB (row pitch 4 x width) as a PNG; empty
// when it cannot be encoded.
std::vector<uint8_t> encodeSurfacePng(const uint32_t* pixels, uint32_t width, uint32_t height);

// The frame's lineCount rows of indices with its colour table as a paletted PNG; empty when it
// cannot be encoded.
std::vector<uint8_t> encodeVgaFramePng(const PresentedFrame& frame);
