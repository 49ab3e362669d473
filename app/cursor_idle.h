// cursor_idle.h -- when a resting mouse cursor has been idle long enough to hide.
#pragma once

#include <cstdint>

constexpr uint32_t kCursorIdleMs = 3000;

// GetTickCount wraps every 49.7 days; the unsigned difference stays right across the wrap.
inline bool cursorIdleLongEnough(uint32_t nowTick, uint32_t lastActivityTick)
{
    return nowTick - lastActivityTick >= kCursorIdleMs;
}
