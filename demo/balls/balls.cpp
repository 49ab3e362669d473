// balls.cpp -- loading, turning and drawing the ball object.
#include "demo/balls/balls.h"

#include "demo/assets/asset_store.h"
#include "demo/balls/ball_sprites.h"
#include "demo/frame/pacing.h"
#include "demo/screen/screen.h"

#include <cstring>

namespace {

constexpr uint32_t ballHeaderBytes = 32;
constexpr uint32_t ballCountOffset = 30;
constexpr uint32_t ballBytesPerPoint = 7; // x, y, z and the sprite type
// The cap also stays below ballPointCapacity, so a count limited to it fits the work arrays as
// well as the item.
constexpr uint32_t ballItemCapacity = (assetBallObjectSize - ballHeaderBytes) / ballBytesPerPoint; // 885
constexpr int32_t ballScreenCentreX = 160;
constexpr int32_t ballScreenCentreY = 100;
constexpr int16_t ballDepthBlocked = 0x7FFF;
constexpr int16_t ballDepthOpen = -0x8000;
constexpr uint32_t ballVisibleFirst = ballGuardRows * ballBufferWidth;

// Built byte by byte, low byte first, so the item needs no alignment and the host's byte order
// does not matter.
uint16_t readU16(const uint8_t* bytes) { return uint16_t(bytes[0] | bytes[1] << 8); }
int16_t readS16(const uint8_t* bytes) { return int16_t(readU16(bytes)); }

// The tables hold 1,024 entries per turn scaled by 256; angles count 2,048 per turn.
int32_t sineAt(uint16_t angle) { return readS16(assetStore + assetSineOffset + 2 * ((angle >> 1) & 1023)); }
int32_t cosineAt(uint16_t angle) { return readS16(assetStore + assetCosineOffset + 2 * ((angle >> 1) & 1023)); }

}  // namespace

void clearBallBuffers()
{
    std::memset(ballBuffers.pixels, 0, sizeof ballBuffers.pixels);
    // A sprite pixel gets in only where the stored depth is less or equal, and 0x7FFF is the
    // 16-bit maximum. The guard rows are never reopened later, so they go on swallowing the
    // sprites' overhang.
    for (int16_t& entry : ballBuffers.depth) entry = ballDepthBlocked;
}

bool loadBallObject()
{
    const uint8_t* item = assetStore + assetBallObjectOffset;
    const uint32_t declared = readU16(item + ballCountOffset);
    // A count beyond what the item holds would read the next item as points.
    const uint32_t count = declared <= ballItemCapacity ? declared : ballItemCapacity;
    bool wellFormed = count == declared;
    const uint8_t* xs = item + ballHeaderBytes;
    // The arrays lie back to back, so each start depends on count: with 100 points, x begins at
    // byte 32, y at 232, z at 432 and the types at 632.
    const uint8_t* ys = xs + 2 * count;
    const uint8_t* zs = ys + 2 * count;
    const uint8_t* types = zs + 2 * count;
    for (uint32_t i = 0; i < count; ++i) {
        ballBuffers.x[i] = readS16(xs + 2 * i);
        ballBuffers.y[i] = readS16(ys + 2 * i);
        ballBuffers.z[i] = readS16(zs + 2 * i);
        const uint8_t type = types[i];
        wellFormed = wellFormed && type < ballSpriteTypes;
        // plotBalls() indexes ballSprites with this value unchecked, so it must be in range here.
        ballBuffers.spriteType[i] = type < ballSpriteTypes ? type : uint8_t(ballSpriteTypes - 1);
    }
    ballState.total = count;
    return wellFormed;
}

// Turns in the x-y plane by angle1, then mixes in z by angle2, then by angle3. It reads the loaded
// points and writes separate arrays, so repeated calls accumulate no rounding error.
void rotateBalls(uint32_t first, uint32_t count)
{
    const int32_t s1 = sineAt(ballState.angle1), c1 = cosineAt(ballState.angle1);
    const int32_t s2 = sineAt(ballState.angle2), c2 = cosineAt(ballState.angle2);
    const int32_t s3 = sineAt(ballState.angle3), c3 = cosineAt(ballState.angle3);
    for (uint32_t i = first; i < first + count && i < ballPointCapacity; ++i) {
        const int32_t x = ballBuffers.x[i], y = ballBuffers.y[i], z = ballBuffers.z[i];
        // 32-bit products: 16-bit coordinates times table values of at most 256 never overflow.
        // >> 8 removes the tables' scale, >> 15 also the 1/128 pixel of x and y; the results are
        // stored as 16 bits.
        const int32_t a = (x * c1 - y * s1) >> 8;
        const int32_t b = (x * s1 + y * c1) >> 8;
        const int32_t c = (z * c2 - b * s2) >> 8;
        ballBuffers.rotatedY[i] = int16_t((z * s2 + b * c2) >> 15);
        ballBuffers.rotatedZ[i] = int16_t((c * c3 - a * s3) >> 8);
        // With all sines 0 and cosines 256, x = 1280 leaves a = 1280 and gives 1280 * 256 >> 15 =
        // 10 pixels.
        ballBuffers.rotatedX[i] = int16_t((c * s3 + a * c3) >> 15);
    }
}

void plotBalls()
{
    uint8_t* const pixels = ballBuffers.pixels;
    int16_t* const depth = ballBuffers.depth;
    const uint32_t count = ballState.visibleCount < ballPointCapacity ? ballState.visibleCount : ballPointCapacity;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t y = ballBuffers.rotatedY[i] + ballScreenCentreY;
        // The sprites reach 8 pixels up, 5 down and 8 sideways: these bounds and the 20 guard
        // rows keep every pixel inside the buffers.
        if (y < -10 || y > 209) continue;
        const int32_t x = ballBuffers.rotatedX[i] + ballScreenCentreX;
        if (x < 10 || x > 309) continue;
        const BallSprite& sprite = ballSprites[ballBuffers.spriteType[i]];
        // The accepted y of -10 to 209 becomes buffer row 10 to 229, so sprites touch rows 2 to
        // 234 of 240; columns stay within 2 to 317 and cannot spill into a neighbouring row.
        const int32_t centre = (y + int32_t(ballGuardRows)) * int32_t(ballBufferWidth) + x;
        const uint16_t pointDepth = uint16_t(ballBuffers.rotatedZ[i]);
        const BallSpritePixel* pixel = sprite.pixels;
        for (uint32_t left = sprite.pixelCount; left != 0; --left, ++pixel) {
            // For example, a rotated z of -1000 is held as 64536; adding a bulge of 1100 gives
            // 65636, which wraps to 100.
            const int16_t value = int16_t(uint16_t(pixel->depthOffset + pointDepth)); // 16-bit, wrapping
            const int32_t at = centre + pixel->bufferOffset;
            // Less or equal: the later of two equal balls wins.
            if (depth[at] <= value) {
                depth[at] = value;
                pixels[at] = pixel->colour;
            }
        }
    }
}

void presentBallsAndWait()
{
    std::memcpy(backBuffer, ballBuffers.pixels + ballVisibleFirst, kVgaPixelBytes);
    std::memset(ballBuffers.pixels + ballVisibleFirst, 0, kVgaPixelBytes);
    // The lowest 16-bit value lets the next frame's first pixel in at any depth.
    for (uint32_t i = 0; i < kVgaPixelBytes; ++i) ballBuffers.depth[ballVisibleFirst + i] = ballDepthOpen;
    showBackBuffer();
    idleSlice();
    waitRetrace();
}

void ballSceneStart()
{
    fadeSetup(engineParameterBlock.values.blackPalette, assetStore + assetBallPaletteOffset);
    screenState.fadeSteps = 63;
    resetFrameSteps();
    ballState.visibleCount = 1;
}

void ballScenePass()
{
    fadeStep1();
    ballState.angle1 = 0;
    ballState.angle2 = 0;
    ballState.angle3 = ballState.spinAngle;
    const uint32_t steps = stepsSince(14);
    // The fade has already advanced, but nothing is drawn, presented or waited for in such a pass.
    if (steps == 0) return;
    rotateBalls(0, ballState.visibleCount);
    plotBalls();
    uint32_t spin = 0;
    for (uint32_t step = 0; step < steps; ++step) {
        // Growing after the draw matters: a new ball has no rotated position until the next pass
        // calls rotateBalls().
        if (ballState.visibleCount < ballState.total) ++ballState.visibleCount;
        spin += ballParameters.spinStep;
    }
    // From 2046, three steps of 6 give 2064, which wraps to 16; an even step keeps the angle even.
    ballState.spinAngle = uint16_t((ballState.spinAngle + spin) % 2048);
    presentBallsAndWait();
}
