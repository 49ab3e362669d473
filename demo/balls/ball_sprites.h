// ball_sprites.h -- the seven pre-shaded ball sprites, computed at compile time.
//
// Each sprite is a flat list of pixels relative to the ball's centre, with the pixel's offset
// in the 320-wide ball buffers precomputed, so drawing a ball costs one compare and one store
// per pixel and no clipping. Every pixel carries its own depth bulge: 128 x (1 + height of a
// sphere above the pixel, in pixels), so the centre is nearest the viewer and balls drawn over
// each other intersect like spheres, in the same 1/128-pixel units as the object's depth.
//
// The six distinct shapes (type 6 repeats type 2) come from one formula with a handful of
// integers per type; everything is in quarter pixels from the sprite's centre (x4, y4):
//   outline    x4^2 * 256 + y4^2 * outlineAspect + x4 * y4 * outlineTilt <= outlineLimit
//   depth      128 + round(2 * sqrt(sphereRadius2 - (x4^2 * 256 + y4^2 * depthAspect)))
//   colour     first entry of the type's ramp + a lit level from 0 to 41: ambient, diffuse and
//              a tight highlight of a light from the upper left in front, on the sphere normal
// Integer square roots keep the table identical on every compiler and platform.
#pragma once

#include <array>
#include <cstdint>

constexpr uint32_t ballBufferWidth = 320;
constexpr uint32_t ballSpriteTypes = 7;
constexpr uint32_t ballSpriteMaxPixels = 172;  // the largest sprite, type 5
constexpr uint32_t ballRampLevels = 42;        // palette entries per material ramp
constexpr uint32_t ballRampCount = 6;          // ramp r holds entries 1 + 42r to 42 + 42r

struct BallSpritePixel {
    int32_t bufferOffset; // dy * 320 + dx: where the pixel lands relative to the ball's centre
    int16_t depthOffset;  // 817 to 1,470: larger is nearer the viewer
    int8_t dx;            // column relative to the centre
    int8_t dy;            // row relative to the centre
    uint8_t colour;       // ball palette entry
};

struct BallSprite {
    uint32_t pixelCount;
    BallSpritePixel pixels[ballSpriteMaxPixels]; // rows top first, each row left to right
};

// The shape of one distinct sprite; see the formula above.
struct BallSpriteShape {
    int32_t centreX4;      // the sprite's centre relative to its anchor pixel, in quarter pixels
    int32_t centreY4;
    int64_t outlineAspect; // weight of y4^2 against 256 for x4^2: rows are taller than columns
    int64_t outlineTilt;
    int64_t outlineLimit;
    int64_t depthAspect;
    int64_t sphereRadius2; // squared sphere radius in 1/4096 of a square pixel
    uint32_t ramp;         // the material: which ramp of the ball palette
};

// Ramps: 0 soot, 1 bronze, 2 amber, 3 gold, 4 steel blue, 5 flame. The ball palette
// (tools/ballart) lays them out in this order.
constexpr BallSpriteShape ballSpriteShapes[ballSpriteTypes] = {
    {0, -5, 369, 0, 172177, 475, 332187, 0},     // small soot ball, sphere radius 9
    {0, -5, 376, -8, 198840, 375, 332137, 1},    // small bronze ball, a little fuller
    {-3, -7, 354, 0, 215202, 339, 368714, 2},    // amber, radius 9.5
    {-1, -5, 369, 0, 233377, 381, 409918, 3},    // gold, radius 10
    {-1, -5, 369, 0, 246105, 398, 409935, 4},    // steel blue, radius 10, fuller
    {-2, -7, 369, 0, 270025, 380, 451310, 5},    // flame, radius 10.5
    {-3, -7, 354, 0, 215202, 339, 368714, 2},    // the same ball as type 2
};

namespace ballsprites {

constexpr int64_t integerSqrt(int64_t value)
{
    if (value <= 0) return 0;
    int64_t root = 0;
    int64_t bit = int64_t(1) << 62;
    while (bit > value) bit >>= 2;
    while (bit != 0) {
        if (value >= root + bit) {
            value -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

// round(sqrt(value)): sqrt(value) is never exactly half way between two integers.
constexpr int64_t roundedSqrt(int64_t value) { return (integerSqrt(4 * value) + 1) >> 1; }

// Unit light vector, x 1024: from the upper left (y grows downwards) and in front.
constexpr int64_t lightX = -430, lightY = -530, lightZ = 731;

// Lit level 0 to 41 for a sphere normal (nx, ny, nz) of length `length`.
constexpr int64_t litLevel(int64_t nx, int64_t ny, int64_t nz, int64_t length)
{
    const int64_t cosine = (nx * lightX + ny * lightY + nz * lightZ) * 65536 / (length * 1024); // 16.16
    const int64_t diffuse = cosine > 0 ? cosine : 0;
    // The highlight: the diffuse term to the 16th power, a small hot spot.
    int64_t highlight = diffuse;
    for (int i = 0; i < 4; ++i) highlight = highlight * highlight >> 16;
    // Ambient 0.10, diffuse 0.70, highlight 0.35 of the ramp, clamped to its top.
    const int64_t light = 6554 + diffuse * 70 / 100 + highlight * 35 / 100;
    const int64_t level = (light * int64_t(ballRampLevels - 1) + 32768) >> 16;
    return level > int64_t(ballRampLevels - 1) ? int64_t(ballRampLevels - 1) : level;
}

constexpr BallSprite makeSprite(const BallSpriteShape& shape)
{
    BallSprite sprite{};
    for (int32_t dy = -12; dy <= 12; ++dy) {
        for (int32_t dx = -12; dx <= 12; ++dx) {
            const int64_t x4 = 4 * dx - shape.centreX4;
            const int64_t y4 = 4 * dy - shape.centreY4;
            if (x4 * x4 * 256 + y4 * y4 * shape.outlineAspect + x4 * y4 * shape.outlineTilt > shape.outlineLimit)
                continue;
            const int64_t height2 = shape.sphereRadius2 - (x4 * x4 * 256 + y4 * y4 * shape.depthAspect);
            // The sphere's normal in its own 1/64-pixel units: its length is the radius.
            const int64_t normalY = integerSqrt(y4 * y4 * shape.depthAspect);
            const int64_t level = litLevel(16 * x4, y4 < 0 ? -normalY : normalY, integerSqrt(height2),
                                           integerSqrt(shape.sphereRadius2));
            BallSpritePixel& pixel = sprite.pixels[sprite.pixelCount++];
            pixel.bufferOffset = dy * int32_t(ballBufferWidth) + dx;
            pixel.depthOffset = int16_t(128 + roundedSqrt(4 * height2));
            pixel.dx = int8_t(dx);
            pixel.dy = int8_t(dy);
            pixel.colour = uint8_t(1 + shape.ramp * ballRampLevels + uint32_t(level));
        }
    }
    return sprite;
}

constexpr std::array<BallSprite, ballSpriteTypes> makeSprites()
{
    std::array<BallSprite, ballSpriteTypes> sprites{};
    for (uint32_t type = 0; type < ballSpriteTypes; ++type) sprites[type] = makeSprite(ballSpriteShapes[type]);
    return sprites;
}

}  // namespace ballsprites

inline constexpr std::array<BallSprite, ballSpriteTypes> ballSprites = ballsprites::makeSprites();
