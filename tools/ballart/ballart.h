// ballart.h -- the ball object's content: a lantern of shaded balls and the ball palette.
//
// The object is built in the order it appears on screen, one ball per 14 ms step: the steel
// foot, the bronze cage rising bar by bar, the sooty roof, the gold crown and handle, then the
// burner and the flame, lit from its blue root to its amber tip. The palette holds the six
// material ramps the sprites shade into (demo/balls/ball_sprites.h).
#pragma once

#include <cstdint>
#include <vector>

struct BallPoint {
    int32_t x, y, z; // 1/128 of a pixel; y grows downwards, the lantern turns about the y axis
    uint8_t type;    // sprite type 0 to 6
};

// The lantern's points in build order; at most 885.
std::vector<BallPoint> lanternPoints();

// The 6,228-byte ball object item.
std::vector<uint8_t> generateBallObject();
// The 768-byte ball palette: black, then six ramps of 42 entries.
std::vector<uint8_t> generateBallPalette();
