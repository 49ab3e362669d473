// crt_test_pictures.h -- palette-indexed pictures that exercise every CRT pass: bright and
// dark areas, hard coloured edges, fine detail and noise, up to the picture's edges.
#pragma once

#include <cstdint>
#include <vector>

struct TestPicture {
    uint32_t width;
    uint32_t height;
    uint32_t pitch;               // bytes between rows; the bytes past width are filled with junk
    std::vector<uint8_t> pixels;
    uint32_t palette[256];        // 0x00RRGGBB
};

TestPicture makeDemoLikePicture(uint32_t width, uint32_t height, uint32_t pitch);

// Redraws a small bright sprite at a position that depends on frame, over what was there.
void drawMovingSprite(TestPicture& picture, uint32_t frame);
