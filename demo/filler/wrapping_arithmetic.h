// wrapping_arithmetic.h -- the 32-bit integer arithmetic of the 3D engine.
//
// The engine's products wrap around in 32 bits, shifts are arithmetic and divisions truncate
// toward zero. C++ leaves signed overflow undefined, so products and sums go through unsigned
// words; the one division that would trap (the most negative number by -1) wraps instead.
#pragma once

#include <cstdint>

inline int32_t wrapMultiply(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) * uint32_t(b));
}

inline int32_t wrapAdd(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}

inline int32_t wrapSubtract(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}

// Truncating division; callers never divide by zero.
inline int32_t divideTruncating(int32_t numerator, int32_t denominator)
{
    if (denominator == -1) return wrapSubtract(0, numerator); // INT32_MIN / -1 would trap
    return numerator / denominator;
}
