// cursor_idle_test.cpp -- the cursor hides after 3,000 ms of rest, across a wrap of GetTickCount.
#include "app/cursor_idle.h"

#include <gtest/gtest.h>

namespace {

TEST(CursorIdle, HidesAfterThreeSecondsEvenAcrossTheTickCountWrap)
{
    const struct {
        uint32_t lastActivity, now;
        bool idle;
    } cases[] = {
        {0, 2999, false},
        {0, 3000, true},
        {1000, 500000, true},
        {0xFFFFF000u, 0xFFFFF000u + 2999, false},
        {0xFFFFFF00u, 5, false},           // 261 ms across the wrap: not early
        {0xFFFFFFFFu, 2998, false},        // 2,999 ms
        {0xFFFFFFFFu, 2999, true},         // 3,000 ms
        {0xFFFFF800u, 0x00001000u, true},  // 6,144 ms: not late either
    };
    for (const auto& c : cases)
        EXPECT_EQ(cursorIdleLongEnough(c.now, c.lastActivity), c.idle) << std::hex << c.lastActivity << " " << c.now;
}

} // namespace
