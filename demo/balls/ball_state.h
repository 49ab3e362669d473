// ball_state.h -- the ball object's variables, parameter and buffers in the engine regions.
//
// The variables start at zero and the spin step at 6 in every run; the buffers sit in the work
// region, which the run start fills (clearBallBuffers) before the first frame.
#pragma once

#include <cstdint>

constexpr uint32_t ballPointCapacity = 1800;
constexpr uint32_t ballBufferRows = 240;    // 200 visible rows with 20 guard rows above and below
constexpr uint32_t ballGuardRows = 20;
constexpr uint32_t ballBufferPixels = 320 * ballBufferRows;

// Angles are in 1/2048 of a turn and always even: the 1,024-entry tables are read at angle / 2.
struct BallObjectState {
    uint32_t total;         // points in the object
    uint32_t visibleCount;  // points drawn, 0 to total
    uint16_t angle1;        // about the view axis
    uint16_t angle2;        // about the horizontal axis
    uint16_t angle3;        // about the vertical axis
    uint16_t spinAngle;     // the cloud's turn so far, 0 to 2,046
};

struct BallObjectParameters {
    uint16_t spinStep = 6; // added to the spin per 14 ms step: 3/1024 of a turn
};

struct BallObjectBuffers {
    uint8_t pixels[ballBufferPixels]; // palette indices, the visible picture in rows 20 to 219
    int16_t depth[ballBufferPixels];  // larger is nearer; 0x7FFF blocks, 0x8000 lets anything in
    int16_t x[ballPointCapacity];     // the object's points, x and y in 1/128 of a pixel
    int16_t y[ballPointCapacity];
    int16_t z[ballPointCapacity];
    int16_t rotatedX[ballPointCapacity]; // pixels from the centre of the screen
    int16_t rotatedY[ballPointCapacity];
    int16_t rotatedZ[ballPointCapacity]; // the object's own units
    uint8_t spriteType[ballPointCapacity]; // which of the seven sprites, 0 to 6
};
