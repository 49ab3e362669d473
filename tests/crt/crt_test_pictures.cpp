// crt_test_pictures.cpp -- deterministic test pictures for the CRT chain.
#include "tests/crt/crt_test_pictures.h"

// Builds a repeatable palette-indexed picture and draws a sprite that moves over it. The palette
// is filled first, in four blocks of 64 entries; the rows then pick indices in four horizontal
// zones, and the border is written last, over them. One seed runs through the noise colours and on
// into the noise rows, so both depend on the order of the loops. The pitch must be at least the
// width.
TestPicture makeDemoLikePicture(uint32_t width, uint32_t height, uint32_t pitch)
{
    TestPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pitch = pitch;
    picture.pixels.assign(static_cast<size_t>(pitch) * height, 0xAB);
    // Four ramps, as demos set them: greys, a fire ramp, saturated hues, and noise colours.
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t level = i * 255 / 63;
        picture.palette[i] = level * 0x010101;
        picture.palette[64 + i] = (level << 16) | ((level * level / 255) << 8) | (level > 200 ? level - 200 : 0);
        const uint32_t hue = i % 6;
        const uint32_t on = 128 + i * 2;
        picture.palette[128 + i] = hue == 0 ? on << 16 : hue == 1 ? on << 8 : hue == 2 ? on
                                 : hue == 3 ? (on << 16) | (on << 8) : hue == 4 ? (on << 8) | on : (on << 16) | on;
    }
    uint32_t seed = 12345;
    for (uint32_t i = 192; i < 256; ++i) {
        seed = seed * 1664525 + 1013904223;
        // The shift clears the top byte, which keeps the entry in 0x00RRGGBB form.
        picture.palette[i] = seed >> 8;
    }
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t index;
            const uint32_t band = x * 4 / width;
            if (y < height / 4) {
                // At width 320, x = 80 falls in band 1 and gives 64 + (16 + y) % 64, so each ramp
                // shifts by one entry per row.
                index = static_cast<uint8_t>(band * 64 + (x * 64 / width + y) % 64); // ramps
            } else if (y < height / 2) {
                index = static_cast<uint8_t>(((x / 3 + y / 3) & 1) ? 63 : 128 + (x / 7) % 64); // fine detail
            } else if (y < 3 * height / 4) {
                seed = seed * 1664525 + 1013904223;
                index = static_cast<uint8_t>(seed >> 24); // noise
            } else {
                // Subtracts the smaller from the larger, since the unsigned difference would wrap
                // left of the centre.
                const uint32_t dx = x > width / 2 ? x - width / 2 : width / 2 - x;
                index = static_cast<uint8_t>(64 + (dx + y) % 64); // fire
            }
            picture.pixels[static_cast<size_t>(y) * pitch + x] = index;
        }
    }
    // White corners and edges, where the taps reach the black frame.
    for (uint32_t x = 0; x < width; ++x) {
        picture.pixels[x] = 63;
        picture.pixels[static_cast<size_t>(height - 1) * pitch + x] = x % 2 ? 63 : 130;
    }
    for (uint32_t y = 0; y < height; ++y) {
        // Runs after the top and bottom rows, so both right corners end as 131, a yellow.
        picture.pixels[static_cast<size_t>(y) * pitch] = 63;
        picture.pixels[static_cast<size_t>(y) * pitch + width - 1] = 131;
    }
    return picture;
}

void drawMovingSprite(TestPicture& picture, uint32_t frame)
{
    // Width and height must exceed 12, or the modulus is zero or wraps. left is at most width -
    // 13, so the sprite never covers the last column.
    const uint32_t left = (frame * 23) % (picture.width - 12);
    const uint32_t top = (frame * 11) % (picture.height - 12);
    for (uint32_t y = 0; y < 12; ++y)
        for (uint32_t x = 0; x < 12; ++x)
            picture.pixels[static_cast<size_t>(top + y) * picture.pitch + left + x] = (x + y) % 3 ? 63 : 130;
}
