// display_modes.h -- the display modes offered for full screen, and the full-screen zoom.
//
// Platform-free: display_modes_win.cpp asks Windows for the modes and hands each one over;
// the setup dialog reads the list back as three linked choices (resolution, depth, rate).
// User interface thread only.
#pragma once

#include <cstdint>

struct DisplayMode {
    uint32_t width;         // pixels
    uint32_t height;
    uint32_t bitsPerPixel;
    uint32_t refreshHz;     // 0 or 1 where the driver does not say
};
static_assert(sizeof(DisplayMode) == 16, "four words, as the driver reports them");

constexpr uint32_t kMaxDisplayModes = 512;
constexpr uint32_t kMaxModeSide = 4096;

struct DisplayModeList {
    uint32_t minModeWidth = 0;                // smallest mode offered
    uint32_t minModeHeight = 0;
    DisplayMode displayModes[kMaxDisplayModes] = {}; // in enumeration order, the current mode first
    uint32_t displayModeCount = 0;
    DisplayMode selectedMode = {};            // what full screen switches to
};

// Empties the list for modes of at least minWidth x minHeight. False, leaving the list alone,
// when either size is 0 or above kMaxModeSide.
bool beginDisplayModeList(DisplayModeList& list, uint32_t minWidth, uint32_t minHeight);
// The display's current mode: selected, and entered first whatever its size or depth.
void addCurrentDisplayMode(DisplayModeList& list, const DisplayMode& mode);
// One mode of the display's own list: kept when it is at least the minimum size and 16 bits
// deep. False once the list is full, so the enumeration can stop.
bool offerDisplayMode(DisplayModeList& list, const DisplayMode& mode);

// The setup dialog's three lists, each without repeats and in the list's order.
// A choice names its text ("640x480", "32 bit", "60 Hz") and its value: the index of the first
// mode of that resolution, the depth, the rate.
struct ModeChoice {
    char text[24];
    uint32_t value;
};
enum ModeChoiceKind { ResolutionChoices, DepthChoices, RateChoices };
// Fills choices (room for kMaxDisplayModes) and returns how many. Depths are those of modes
// with the given width and height; rates those with the given width, height and depth.
uint32_t collectModeChoices(const DisplayModeList& list, ModeChoiceKind kind, const DisplayMode& filter,
                            ModeChoice* choices);
// The text a choice of that kind has for mode, as the dialog selects it.
void modeChoiceText(ModeChoiceKind kind, const DisplayMode& mode, char (&text)[24]);

// Full-screen integer zoom. One step up or down (never below 1), then limited to what fits:
// the client extent over the source extent, at least 1. Horizontal steps use the width of the
// source (320); vertical ones its height (200, or 240 shown at 4:3).
uint32_t stepZoom(uint32_t zoom, bool up, uint32_t clientExtent, uint32_t sourceExtent);
