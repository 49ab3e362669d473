// make_icon.cpp -- draws the program's icon and writes it as a Windows .ico file.
//
// A lantern on carbon black: a dark rounded tile, a warm glow with a bright core, and the
// lantern's frame (cap, two bars, base) over it. Drawn at 16, 32, 48 and 256 pixels, each as a
// 32-bit image with alpha, so Windows picks the size it needs without scaling.
//
//   make_icon OUT.ico
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Rgba { double r, g, b, a; };

// Coverage of a rounded square of side 1 with corner radius rounding, at (x, y) in 0..1.
double tileCoverage(double x, double y, double rounding)
{
    const double dx = std::fmax(std::fabs(x - 0.5) - (0.5 - rounding), 0.0);
    const double dy = std::fmax(std::fabs(y - 0.5) - (0.5 - rounding), 0.0);
    return std::sqrt(dx * dx + dy * dy) <= rounding ? 1.0 : 0.0;
}

Rgba over(Rgba top, Rgba bottom)
{
    const double a = top.a + bottom.a * (1 - top.a);
    if (a <= 0)
        return {0, 0, 0, 0};
    return {(top.r * top.a + bottom.r * bottom.a * (1 - top.a)) / a,
            (top.g * top.a + bottom.g * bottom.a * (1 - top.a)) / a,
            (top.b * top.a + bottom.b * bottom.a * (1 - top.a)) / a, a};
}

// The icon at one point, x and y in 0..1 from the top left.
Rgba iconColour(double x, double y)
{
    Rgba colour = {0, 0, 0, 0};
    if (tileCoverage(x, y, 0.18) > 0)
        colour = {0.08 + 0.05 * (1 - y), 0.09 + 0.05 * (1 - y), 0.11 + 0.06 * (1 - y), 1.0};
    // The glow of the flame, centred a little below the middle.
    const double gx = x - 0.5, gy = (y - 0.55) * 0.85;
    const double distance = std::sqrt(gx * gx + gy * gy);
    const double glow = std::exp(-distance * distance / 0.02);
    colour = over({1.0, 0.62, 0.18, glow * 0.9}, colour);
    const double core = std::exp(-distance * distance / 0.004);
    colour = over({1.0, 0.95, 0.75, core}, colour);
    // The lantern's frame in dark iron.
    const Rgba iron = {0.22, 0.20, 0.20, 1.0};
    const bool cap = y > 0.18 && y < 0.28 && std::fabs(x - 0.5) < 0.18 - (0.28 - y) * 0.9;
    const bool ring = y > 0.10 && y < 0.19 && std::fabs(std::hypot(x - 0.5, (y - 0.18) * 1.4) - 0.06) < 0.018;
    const bool bars = y > 0.28 && y < 0.80 && std::fabs(std::fabs(x - 0.5) - 0.20) < 0.028;
    const bool base = y > 0.78 && y < 0.87 && std::fabs(x - 0.5) < 0.25;
    if (cap || ring || bars || base)
        colour = over(iron, colour);
    return colour;
}

// One image of the .ico: BITMAPINFOHEADER, bottom-up 32-bit BGRA pixels, then the AND mask.
std::vector<uint8_t> iconImage(int size)
{
    std::vector<uint8_t> image;
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) image.push_back(uint8_t(v >> (8 * i))); };
    auto put16 = [&](uint16_t v) { image.push_back(uint8_t(v)); image.push_back(uint8_t(v >> 8)); };
    const int maskStride = ((size + 31) / 32) * 4;
    put32(40);
    put32(uint32_t(size));
    put32(uint32_t(size * 2)); // colour rows and mask rows
    put16(1);
    put16(32);
    put32(0);
    put32(uint32_t(size * size * 4 + maskStride * size));
    put32(0); put32(0); put32(0); put32(0);
    constexpr int kSamples = 4; // 4 x 4 supersampling for smooth edges
    for (int row = size - 1; row >= 0; --row) {
        for (int column = 0; column < size; ++column) {
            Rgba sum = {0, 0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba c = iconColour((column + (sx + 0.5) / kSamples) / size,
                                              (row + (sy + 0.5) / kSamples) / size);
                    sum.r += c.r * c.a; sum.g += c.g * c.a; sum.b += c.b * c.a; sum.a += c.a;
                }
            const double a = sum.a / (kSamples * kSamples);
            auto channel = [&](double premultiplied) {
                const double value = sum.a > 0 ? premultiplied / sum.a : 0.0;
                return uint8_t(std::lround(std::fmin(std::fmax(value, 0.0), 1.0) * 255));
            };
            image.push_back(channel(sum.b));
            image.push_back(channel(sum.g));
            image.push_back(channel(sum.r));
            image.push_back(uint8_t(std::lround(a * 255)));
        }
    }
    image.insert(image.end(), size_t(maskStride * size), 0); // alpha decides; the mask shows all
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon OUT.ico\n");
        return 2;
    }
    const int sizes[] = {16, 32, 48, 256};
    std::vector<std::vector<uint8_t>> images;
    for (int size : sizes)
        images.push_back(iconImage(size));

    std::vector<uint8_t> file;
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) file.push_back(uint8_t(v >> (8 * i))); };
    auto put16 = [&](uint16_t v) { file.push_back(uint8_t(v)); file.push_back(uint8_t(v >> 8)); };
    put16(0);
    put16(1); // icon
    put16(uint16_t(images.size()));
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        file.push_back(uint8_t(sizes[i] == 256 ? 0 : sizes[i])); // 0 means 256
        file.push_back(uint8_t(sizes[i] == 256 ? 0 : sizes[i]));
        file.push_back(0);
        file.push_back(0);
        put16(1);
        put16(32);
        put32(uint32_t(images[i].size()));
        put32(offset);
        offset += uint32_t(images[i].size());
    }
    for (const auto& image : images)
        file.insert(file.end(), image.begin(), image.end());

    FILE* out = std::fopen(argv[1], "wb");
    if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
