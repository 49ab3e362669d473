// flash_counter.h -- counts general flashes in a sequence of 320 x 200 paletted frames, the way
// the web's accessibility guidelines define them (WCAG 2.3.1, "three flashes or below threshold"):
// a general flash is a pair of opposing changes in relative luminance of 10 % or more of the
// maximum, where the darker state is below 0.80, over a combined area of at least a quarter of
// the screen; more than three in any one second is over the limit.
//
// USAGE
//   FlashCounter counter;
//   for each frame, in order:  counter.addFrame(pixels, palette6);   // 64,000 indices, 768 levels
//   counter.transitions()      // every screen-wide change of luminance: its frame and direction
//   worstFlashWindows(counter.transitions(), frameCount, 70, 10)   // the busiest one-second windows
//
// THE COUNTING RULE
//   Luminance. Each palette entry's relative luminance is the sRGB one: every 6-bit level v
//   becomes c = v / 63, linearised (c / 12.92 up to 0.04045, else ((c + 0.055) / 1.055)^2.4), and
//   L = 0.2126 R + 0.7152 G + 0.0722 B, from 0 (black) to 1 (white).
//
//   Per-pixel transitions. Every pixel follows its own luminance from frame to frame. A change
//   counts once it reaches 0.10 (10 % of the maximum) away from where the pixel last turned, and
//   its darker end is below 0.80; a slow change counts when its sum reaches 0.10, so a fade is
//   one transition, not many. Precisely: a pixel that last rose keeps the highest luminance it
//   has reached since; it makes a falling transition on the first frame its luminance is 0.10 or
//   more below that peak and itself below 0.80, and from then on keeps its lowest luminance; a
//   rising transition mirrors this (0.10 or more above the lowest point, that lowest point below
//   0.80). Until its first transition a pixel keeps both its lowest and highest luminance and may
//   turn either way. A pixel's transitions therefore alternate: rise, fall, rise...
//
//   Screen transitions. A rise (or fall) of the screen happens on the frame when the pixels that
//   made a rising (falling) transition within the last kConcurrentFrames frames, and have not
//   turned back since, cover at least a quarter of the screen (16,000 of 64,000 pixels) and
//   outnumber those that turned the other way in the same frames; and the screen's previous
//   transition went the other way (the first may go either way). So the area is combined over
//   the whole screen, wherever the pixels are, but only over changes that happen together:
//   moving detail, whose pixels rise and fall at once in equal measure, makes none.
//
//   The area can be set lower: WCAG's own measure is a quarter of any 10-degree visual field,
//   which it equates with a 341 x 256 rectangle of a 1024 x 768 screen; on a full screen that
//   is 1/36 of it, kFlashQuarterField pixels (counted here over the whole screen, not per field).
//
//   Flashes. A flash is a pair of opposing screen transitions, so the flashes in a window are
//   half its screen transitions (7 transitions are 3.5 flashes); a one-second window (70 frames)
//   with more than three flashes, that is seven or more transitions, is over the limit. Every
//   window that starts on a frame is examined.
#pragma once

#include <cstdint>
#include <vector>

constexpr uint32_t kFlashFrameWidth = 320;
constexpr uint32_t kFlashFramePixels = 320 * 200;
constexpr uint32_t kFlashQuarterScreen = kFlashFramePixels / 4; // 16,000 pixels
constexpr uint32_t kFlashQuarterField = uint32_t(uint64_t(kFlashFramePixels) * 341 * 256 / (1024 * 768) / 4); // 1,776 pixels
constexpr uint32_t kConcurrentFrames = 5;                       // 71 ms at 70 frames a second
constexpr double kFlashLuminanceStep = 0.10;
constexpr double kFlashDarkerBelow = 0.80;

// Relative luminance (0 to 1) of a colour of 6-bit levels.
double relativeLuminance(uint8_t red6, uint8_t green6, uint8_t blue6);

struct ScreenTransition {
    uint32_t frame;  // index of the frame (from 0) on which the change completed
    bool rising;     // true: towards light
};

class FlashCounter {
public:
    // areaPixels: how many pixels must change together for a screen transition.
    explicit FlashCounter(uint32_t areaPixels = kFlashQuarterScreen);
    // pixels: 64,000 palette indices, top row first; palette6: 256 entries of red, green and
    // blue 6-bit levels (values above 63 use their low six bits, as the DAC does).
    void addFrame(const uint8_t* pixels, const uint8_t* palette6);
    const std::vector<ScreenTransition>& transitions() const { return transitions_; }
    uint32_t frameCount() const { return frames_; }

private:
    enum class Turn : uint8_t { none, rose, fell };
    std::vector<float> low_;          // lowest luminance since the pixel last rose (or since the start)
    std::vector<float> high_;         // highest luminance since the pixel last fell (or since the start)
    std::vector<Turn> turn_;          // the pixel's last transition
    std::vector<uint32_t> turnFrame_; // frame of the pixel's last transition
    std::vector<ScreenTransition> transitions_;
    uint32_t frames_ = 0;
    uint32_t areaPixels_;
};

struct FlashWindow {
    uint32_t firstFrame;   // the window is [firstFrame, firstFrame + windowFrames)
    uint32_t transitions;  // screen transitions inside it; flashes are half of this
};

// The busiest windows of windowFrames frames, busiest first, at most count of them and none
// overlapping a busier one listed before it; windows without transitions are left out. Ties go
// to the earlier window.
std::vector<FlashWindow> worstFlashWindows(const std::vector<ScreenTransition>& transitions, uint32_t frameCount,
                                           uint32_t windowFrames, uint32_t count);

// Screen transitions in each window [s, s + windowFrames) for every start s that keeps the
// window inside the run (one window, from 0, when the run is shorter than a window).
std::vector<uint32_t> transitionsPerWindow(const std::vector<ScreenTransition>& transitions, uint32_t frameCount,
                                           uint32_t windowFrames);
