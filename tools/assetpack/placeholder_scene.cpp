// placeholder_scene.cpp -- the stand-in ball object.
#include "demo/assets/asset_layout.h"
#include "tools/assetpack/manifest.h"

namespace {

struct Writer {
    Bytes bytes;
    void u8(uint32_t value) { bytes.push_back(uint8_t(value)); }
    void u16(uint32_t value) { u8(value); u8(value >> 8); }
    void s16(int32_t value) { u16(uint32_t(value)); }
};

}  // namespace

// A sphere of 885 balls (the most whole points the item holds), a spiral from pole to pole, in
// 1/128 of a pixel on all three axes (rotation mixes them), sprite types cycling through 0 to 6.
Bytes generatePlaceholderBallObject() {
    constexpr uint32_t headerSize = 32, bytesPerPoint = 7;
    constexpr uint32_t points = (assetBallObjectSize - headerSize) / bytesPerPoint;
    constexpr int32_t radius = 60 * 128;
    Writer out;
    for (uint32_t i = 0; i < 15; i++) out.u16(0);
    out.u16(points);
    int32_t x[points], y[points], z[points];
    for (uint32_t i = 0; i < points; i++) {
        const uint32_t latitude = i * 512 / points;   // 0 .. half a turn
        const uint32_t longitude = i * 389;           // near the golden angle, spreads the spiral
        const int32_t ring = radius * sineOf(latitude) / 256;
        x[i] = ring * cosineOf(longitude) / 256;
        y[i] = radius * cosineOf(latitude) / 256;
        z[i] = ring * sineOf(longitude) / 256;
    }
    for (uint32_t i = 0; i < points; i++) out.s16(x[i]);
    for (uint32_t i = 0; i < points; i++) out.s16(y[i]);
    for (uint32_t i = 0; i < points; i++) out.s16(z[i]);
    for (uint32_t i = 0; i < points; i++) out.u8(i % 7);
    while (out.bytes.size() < assetBallObjectSize) out.u8(0);   // one spare byte
    return out.bytes;
}
