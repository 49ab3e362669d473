// flashcount_main.cpp -- fenn-flashcount: general flashes in every one-second window of the
// production, counted on the offline engine's frames (the rule: flash_counter.h).
//
//   fenn-flashcount [--content FILE] [--reduce-flashing] [--field] [--worst N] [--max-flashes N]
// Options:
//   --content FILE      the packed content block (default: the one this build made)
//   --reduce-flashing   play with the player's "Reduce flashing" option on
//   --field             count changes over a quarter of a 10-degree visual field (1/36 of the
//                       screen) instead of a quarter of the screen
//   --worst N           how many of the busiest windows to list (default 10)
//   --max-flashes N     exit with 1 when a window has more than N flashes (default: report only)
// Exit codes: 0 done (and within --max-flashes), 1 over the limit or the content would not load,
// 2 usage.
#include "tools/flashcount/flash_counter.h"
#include "tools/flashcount/production_flashes.h"
#include "tools/preview/offline_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t kFramesPerSecond = 70;

bool parseNumber(const char* text, uint32_t& value)
{
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    if (!*text || *end || parsed > 100000)
        return false;
    value = uint32_t(parsed);
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: fenn-flashcount [--content FILE] [--reduce-flashing] [--field] [--worst N] "
                         "[--max-flashes N]\n");
    return 2;
}

// m:ss.ss of a frame's start.
std::string timeOf(uint32_t frame)
{
    char text[32];
    const double seconds = frame / double(kFramesPerSecond);
    std::snprintf(text, sizeof text, "%u:%05.2f", unsigned(seconds / 60), seconds - 60 * unsigned(seconds / 60));
    return text;
}

std::string flashesOf(uint32_t transitions)
{
    return std::to_string(transitions / 2) + (transitions % 2 ? ".5" : "");
}

} // namespace

int main(int argc, char** argv)
{
    std::string content = FENN_CONTENT_BLOCK_PATH;
    bool reduceFlashing = false;
    uint32_t area = kFlashQuarterScreen;
    uint32_t worstCount = 10;
    bool limited = false;
    uint32_t maxFlashes = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--content" && hasValue)
            content = argv[++i];
        else if (arg == "--reduce-flashing")
            reduceFlashing = true;
        else if (arg == "--field")
            area = kFlashQuarterField;
        else if (arg == "--worst" && hasValue) {
            if (!parseNumber(argv[++i], worstCount))
                return usage();
        } else if (arg == "--max-flashes" && hasValue) {
            if (!parseNumber(argv[++i], maxFlashes))
                return usage();
            limited = true;
        } else
            return usage();
    }

    std::string error;
    if (!loadOfflineContent(content, error)) {
        std::fprintf(stderr, "fenn-flashcount: %s\n", error.c_str());
        return 1;
    }
    const ProductionFlashes run = countProductionFlashes(reduceFlashing, area);
    const std::vector<uint32_t> perWindow = transitionsPerWindow(run.transitions, run.frameCount, kFramesPerSecond);
    uint32_t most = 0, overLimit = 0, firstOver = 0, lastOver = 0;
    for (uint32_t s = 0; s < perWindow.size(); ++s) {
        most = std::max(most, perWindow[s]);
        if (perWindow[s] > 2 * 3) {
            if (overLimit++ == 0)
                firstOver = s;
            lastOver = s;
        }
    }

    std::printf("fenn-flashcount: %u frames (%s), reduce flashing %s, changes over %u pixels (%s)\n", run.frameCount,
                timeOf(run.frameCount).c_str(), reduceFlashing ? "on" : "off", area,
                area == kFlashQuarterScreen ? "a quarter of the screen" : "a quarter of a 10-degree field");
    std::printf("screen transitions: %zu; most in any one-second window: %u (%s flashes)\n", run.transitions.size(),
                most, flashesOf(most).c_str());
    if (overLimit)
        std::printf("one-second windows with more than 3 flashes: %u, starting from %s to %s\n", overLimit,
                    timeOf(firstOver).c_str(), timeOf(lastOver).c_str());
    else
        std::printf("one-second windows with more than 3 flashes: none\n");
    const std::vector<FlashWindow> worst = worstFlashWindows(run.transitions, run.frameCount, kFramesPerSecond, worstCount);
    if (!worst.empty())
        std::printf("busiest one-second windows (not overlapping):\n");
    for (const FlashWindow& w : worst)
        std::printf("  %s - %s  frames %6u - %6u  %4s flashes (%u transitions)\n", timeOf(w.firstFrame).c_str(),
                    timeOf(w.firstFrame + kFramesPerSecond).c_str(), w.firstFrame, w.firstFrame + kFramesPerSecond - 1,
                    flashesOf(w.transitions).c_str(), w.transitions);
    return limited && most > 2 * maxFlashes ? 1 : 0;
}
