// flash_counter.cpp -- per-pixel transitions, screen transitions and the one-second windows.
#include "tools/flashcount/flash_counter.h"

#include <algorithm>
#include <cmath>

namespace {

// Luminances are kept in single precision; the comparisons allow for its rounding, so a change
// of exactly 0.10 counts.
constexpr float kStep = float(kFlashLuminanceStep) - 1e-6f;
constexpr float kDarkerBelow = float(kFlashDarkerBelow);

// The mask keeps the low six bits, so 64 reads as 0. Levels 0 to 2 take the straight piece (2 / 63
// is about 0.032) and 3 upwards the power curve (3 / 63 is about 0.048).
double linearLevel(uint8_t level6)
{
    const double c = (level6 & 63) / 63.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(uint8_t red6, uint8_t green6, uint8_t blue6)
{
    return 0.2126 * linearLevel(red6) + 0.7152 * linearLevel(green6) + 0.0722 * linearLevel(blue6);
}

FlashCounter::FlashCounter(uint32_t areaPixels)
    : low_(kFlashFramePixels), high_(kFlashFramePixels), turn_(kFlashFramePixels, Turn::none),
      turnFrame_(kFlashFramePixels, 0), areaPixels_(areaPixels)
{
}

void FlashCounter::addFrame(const uint8_t* pixels, const uint8_t* palette6)
{
    // Rebuilt for each frame because the palette may change while the indices stay the same: a
    // palette fade alone can make pixels turn.
    float luminance[256];
    for (uint32_t i = 0; i < 256; ++i)
        luminance[i] = float(relativeLuminance(palette6[3 * i], palette6[3 * i + 1], palette6[3 * i + 2]));

    const uint32_t frame = frames_++;
    // The first frame only seeds both extremes. Left at their initial 0, a bright opening picture
    // would count as a rise from black.
    if (frame == 0) {
        for (uint32_t p = 0; p < kFlashFramePixels; ++p)
            low_[p] = high_[p] = luminance[pixels[p]];
        return;
    }

    uint32_t recentRises = 0, recentFalls = 0;
    for (uint32_t p = 0; p < kFlashFramePixels; ++p) {
        const float now = luminance[pixels[p]];
        float& low = low_[p];
        float& high = high_[p];
        Turn& turn = turn_[p];
        if (turn == Turn::none) {
            low = std::min(low, now);
            high = std::max(high, now);
        }
        // The darker end of a rise is the stored low, that of a fall is the current value. With
        // low at 0.30, a step to 0.42 is a rise and restarts high at 0.42; if the peak then
        // reaches 0.50, the fall comes at about 0.40. After a rise low is stale until the next
        // fall resets it, and the test on turn keeps it from being read.
        if (turn != Turn::rose && now - low >= kStep && low < kDarkerBelow) {
            turn = Turn::rose;
            turnFrame_[p] = frame;
            high = now; // from here the pixel follows its peak
        } else if (turn != Turn::fell && high - now >= kStep && now < kDarkerBelow) {
            turn = Turn::fell;
            turnFrame_[p] = frame;
            low = now;  // from here the pixel follows its lowest point
        } else if (turn == Turn::rose) {
            high = std::max(high, now);
        } else if (turn == Turn::fell) {
            low = std::min(low, now);
        }
        // A pixel that turned on frame 10 counts on frames 10 to 14, and only for its latest
        // direction.
        if (turn != Turn::none && frame - turnFrame_[p] < kConcurrentFrames)
            (turn == Turn::rose ? recentRises : recentFalls) += 1;
    }

    // Both are false while the list is empty, so the first transition may go either way. Equal
    // rises and falls record nothing.
    const bool lastRose = !transitions_.empty() && transitions_.back().rising;
    const bool lastFell = !transitions_.empty() && !transitions_.back().rising;
    if (!lastRose && recentRises >= areaPixels_ && recentRises > recentFalls)
        transitions_.push_back({frame, true});
    else if (!lastFell && recentFalls >= areaPixels_ && recentFalls > recentRises)
        transitions_.push_back({frame, false});
}

std::vector<uint32_t> transitionsPerWindow(const std::vector<ScreenTransition>& transitions, uint32_t frameCount,
                                           uint32_t windowFrames)
{
    // 100 frames with a window of 70 give 31 starts, 0 to 30.
    const uint32_t starts = frameCount > windowFrames ? frameCount - windowFrames + 1 : 1;
    std::vector<uint32_t> counts(starts, 0);
    size_t first = 0, end = 0;
    for (uint32_t s = 0; s < starts; ++s) {
        // Both indices only move forward, which needs transitions in ascending frame order, as
        // addFrame appends them.
        while (first < transitions.size() && transitions[first].frame < s)
            ++first;
        // Matters when windowFrames is 0: first can then pass end, and the unsigned difference
        // would wrap.
        end = std::max(end, first);
        while (end < transitions.size() && transitions[end].frame < s + windowFrames)
            ++end;
        counts[s] = uint32_t(end - first);
    }
    return counts;
}

std::vector<FlashWindow> worstFlashWindows(const std::vector<ScreenTransition>& transitions, uint32_t frameCount,
                                           uint32_t windowFrames, uint32_t count)
{
    const std::vector<uint32_t> counts = transitionsPerWindow(transitions, frameCount, windowFrames);
    std::vector<uint32_t> order;
    for (uint32_t s = 0; s < counts.size(); ++s)
        if (counts[s] > 0)
            order.push_back(s);
    // Starts go in ascending, and the stable sort keeps equal counts that way.
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return counts[a] > counts[b]; });
    std::vector<FlashWindow> worst;
    for (uint32_t s : order) {
        if (worst.size() >= count)
            break;
        // With windows of 70 frames, one taken at 100 rules out starts 31 to 169.
        const bool overlaps = std::any_of(worst.begin(), worst.end(), [&](const FlashWindow& w) {
            return s < w.firstFrame + windowFrames && w.firstFrame < s + windowFrames;
        });
        if (!overlaps)
            worst.push_back({s, counts[s]});
    }
    return worst;
}
