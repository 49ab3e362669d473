// display_modes.cpp -- the list of display modes and the full-screen zoom limits.
#include "app/display_modes.h"

#include <cstdio>
#include <cstring>

namespace {

// Collects display modes into a fixed array and reads them back as lists of distinct choices.
// beginDisplayModeList must come first, because it sets the minimum size that offerDisplayMode
// tests against; addCurrentDisplayMode follows, so that its mode gets index 0. A mode that finds
// the array full is dropped silently. stepZoom stands apart and uses no list.
void appendDisplayMode(DisplayModeList& list, const DisplayMode& mode)
{
    if (list.displayModeCount < kMaxDisplayModes)
        list.displayModes[list.displayModeCount++] = mode;
}

bool sameResolution(const DisplayMode& a, const DisplayMode& b)
{
    return a.width == b.width && a.height == b.height;
}

} // namespace

bool beginDisplayModeList(DisplayModeList& list, uint32_t minWidth, uint32_t minHeight)
{
    if (minWidth == 0 || minHeight == 0 || minWidth > kMaxModeSide || minHeight > kMaxModeSide)
        return false;
    list.minModeWidth = minWidth;
    list.minModeHeight = minHeight;
    list.displayModeCount = 0;
    list.selectedMode = {};
    return true;
}

void addCurrentDisplayMode(DisplayModeList& list, const DisplayMode& mode)
{
    list.selectedMode = mode;
    // The current mode skips the size and depth tests, and may be entered again when the
    // enumeration offers it; collectModeChoices removes such repeats.
    appendDisplayMode(list, mode);
}

bool offerDisplayMode(DisplayModeList& list, const DisplayMode& mode)
{
    if (mode.width >= list.minModeWidth && mode.height >= list.minModeHeight && mode.bitsPerPixel >= 16)
        appendDisplayMode(list, mode);
    // Reports room, not acceptance: a rejected mode still returns true, and the mode that takes
    // the last slot returns false.
    return list.displayModeCount < kMaxDisplayModes;
}

void modeChoiceText(ModeChoiceKind kind, const DisplayMode& mode, char (&text)[24])
{
    // The values come from the driver as unsigned words; the dialog has always shown them signed.
    switch (kind) {
    case ResolutionChoices:
        // Two signed numbers of up to 11 characters, the x and the NUL make exactly 24 bytes.
        std::snprintf(text, sizeof text, "%dx%d", int(mode.width), int(mode.height));
        break;
    case DepthChoices:
        std::snprintf(text, sizeof text, "%d bit", int(mode.bitsPerPixel));
        break;
    case RateChoices:
        std::snprintf(text, sizeof text, "%d Hz", int(mode.refreshHz));
        break;
    }
}

uint32_t collectModeChoices(const DisplayModeList& list, ModeChoiceKind kind, const DisplayMode& filter,
                            ModeChoice* choices)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < list.displayModeCount; ++i) {
        const DisplayMode& mode = list.displayModes[i];
        if (kind != ResolutionChoices && !sameResolution(mode, filter))
            continue;
        if (kind == RateChoices && mode.bitsPerPixel != filter.bitsPerPixel)
            continue;
        ModeChoice choice;
        modeChoiceText(kind, mode, choice.text);
        // As the first of equal texts wins, 640x480 at indexes 3 and 4 gives one choice with value
        // 3.
        choice.value = kind == ResolutionChoices ? i : kind == DepthChoices ? mode.bitsPerPixel : mode.refreshHz;
        bool repeated = false;
        for (uint32_t j = 0; j < count && !repeated; ++j)
            repeated = std::strcmp(choices[j].text, choice.text) == 0;
        if (!repeated)
            choices[count++] = choice;
    }
    return count;
}

uint32_t stepZoom(uint32_t zoom, bool up, uint32_t clientExtent, uint32_t sourceExtent)
{
    if (up)
        ++zoom;
    else if (zoom > 1)
        --zoom;
    // sourceExtent must not be 0. A client 1920 wide over 320 gives a limit of 6, so a step up
    // from 6 stays at 6. After the client shrinks, even a step down can drop several levels at
    // once.
    uint32_t limit = clientExtent / sourceExtent;
    if (limit < 1)
        limit = 1;
    return zoom > limit ? limit : zoom;
}
