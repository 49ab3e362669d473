// closing_picture.cpp -- picture 20, the last seven seconds: the lantern burning on a ledge at
// night, the title beside it lit by its light.
//
// Painted in full colour (6-bit levels as floats) with 3 x 3 samples per pixel, then given its
// own palette by median cut over the picture's colours and mapped to the nearest entry. No
// dithering: the gradients are smooth enough that 256 well-placed colours carry them.
#include "demo/assets/asset_layout.h"
#include "tools/art2d/art2d.h"
#include "tools/art2d/lettering.h"
#include "tools/art2d/value_noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

constexpr uint32_t width = 320, height = 200;
constexpr float pi = 3.14159265f;
using Colour = std::array<float, 3>;

constexpr float lanternX = 224, glassTop = 74, glassBottom = 140, glassRadius = 25;
constexpr float flameX = 224, flameBase = 128, flameHeight = 36, flameWidth = 7.5f;
constexpr float ledgeTop = 158;

Colour mix(const Colour& a, const Colour& b, float t)
{
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

Colour scaled(const Colour& c, float k) { return {c[0] * k, c[1] * k, c[2] * k}; }

Colour added(const Colour& a, const Colour& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

// Fire from deep red through amber to white, for a heat of 0 to 1.
Colour fireColour(float heat)
{
    const Colour keys[5] = {{20, 3, 1}, {52, 16, 3}, {63, 38, 8}, {63, 56, 28}, {63, 63, 56}};
    const float at = std::clamp(heat, 0.0f, 1.0f) * 4;
    const uint32_t i = std::min<uint32_t>(3, uint32_t(at));
    return mix(keys[i], keys[i + 1], at - float(i));
}

// The light the flame throws at a point: a hot core and a wide soft reach.
float lanternLight(float x, float y)
{
    const float dx = x - flameX, dy = (y - (flameBase - 14)) * 1.1f;
    const float r2 = dx * dx + dy * dy;
    const float near = 1.0f / (1.0f + r2 / (34.0f * 34.0f));
    const float far = 1.0f / (1.0f + r2 / (120.0f * 120.0f));
    return 0.9f * near * near + 0.3f * far;
}

float flameShape(float x, float y, float& heat)
{
    const float v = (flameBase - y) / flameHeight;
    heat = 0;
    if (v < -0.2f || v > 1.05f)
        return 0;
    const float sway = v * v * 3.0f * std::sin(v * 2.6f + 0.6f);
    const float body = v < 0 ? std::sqrt(std::max(0.0f, 1 + v / 0.2f)) : std::pow(std::max(0.0f, 1 - v), 0.65f);
    const float halfWidth = flameWidth * body * (1.0f + 0.3f * std::sin(v * pi));
    if (halfWidth <= 0.01f)
        return 0;
    const float across = std::abs(x - flameX - sway) / halfWidth;
    heat = std::clamp((1.0f - 0.7f * across * across) * (1.05f - 0.5f * std::max(v, 0.0f)), 0.0f, 1.0f);
    return std::clamp((1.0f - across) * halfWidth * 0.8f, 0.0f, 1.0f);
}

Colour brass(float light, float sheen)
{
    const Colour dark = {6, 3, 1}, lit = {46, 30, 10}, highlight = {63, 54, 32};
    const Colour base = mix(dark, lit, std::clamp(light, 0.0f, 1.0f));
    return mix(base, highlight, std::clamp(sheen, 0.0f, 1.0f));
}

// The scene at one sample point, before the lettering.
Colour sceneAt(float x, float y)
{
    const float light = lanternLight(x, y);
    // Night: steel blue at the top left fading to soot, warmed by the lantern.
    const float moon = std::exp(-((x - 30) * (x - 30) + (y + 20) * (y + 20)) / 16000.0f);
    Colour colour = added(mix(Colour{1, 1, 3}, Colour{7, 11, 20}, moon), scaled(Colour{58, 28, 8}, light * 0.55f));
    // Faint rays around the flame.
    const float angle = std::atan2(y - (flameBase - 16), x - flameX);
    const float ray = std::pow(noise1(angle * 9.0f + 20, 7), 4.0f);
    colour = added(colour, scaled(Colour{40, 22, 6}, ray * 0.35f * light));

    const float dx = x - lanternX;
    // The ledge: dark wood, lit and reflecting the flame near the lantern.
    if (y >= ledgeTop) {
        const float depth = (y - ledgeTop) / (height - ledgeTop);
        const float grain = 0.85f + 0.15f * noise1(x * 0.05f + y * 0.9f, 5) * noise1(x * 0.31f, 6);
        Colour wood = scaled(Colour{14, 8, 4}, grain * (1.0f - 0.5f * depth));
        const float lit = 1.0f / (1.0f + dx * dx / 3600.0f + depth * depth * 4.0f);
        wood = added(wood, scaled(Colour{50, 26, 8}, lit * 0.75f));
        const float reflection = std::exp(-dx * dx / 300.0f) * std::exp(-depth * 5.0f);
        wood = added(wood, scaled(Colour{63, 40, 12}, reflection * 0.5f));
        const float edge = smoothstep(ledgeTop, ledgeTop + 1.5f, y);
        colour = mix(added(colour, scaled(Colour{63, 40, 14}, 0.5f * lit)), wood, edge);
    }

    // Handle ring.
    const float ring = std::abs(std::hypot(x - lanternX, y - 44) - 13.0f);
    if (y < 57 && ring < 2.2f)
        colour = mix(colour, brass(0.35f + 0.4f * (y - 30) / 27, 0.6f * std::max(0.0f, -(x - lanternX) / 13)),
                     std::clamp(2.2f - ring, 0.0f, 1.0f));

    // Cap: a sloped roof with a chimney, lit from below and from the left by the moon.
    if (y >= 54 && y < glassTop) {
        const float v = (y - 54) / (glassTop - 54);
        const float halfWidth = 9.0f + 24.0f * v * v + 6.0f * v;
        const float cover = std::clamp(halfWidth - std::abs(dx) + 0.5f, 0.0f, 1.0f);
        const float sheen = 0.5f * std::exp(-std::pow((dx / halfWidth + 0.35f) / 0.25f, 2.0f));
        colour = mix(colour, brass(0.25f + 0.6f * v * v, sheen), cover);
    }

    // Glass body with the flame inside, and six bars round it.
    if (y >= glassTop && y < glassBottom && std::abs(dx) < glassRadius + 1) {
        const float cover = std::clamp(glassRadius + 0.5f - std::abs(dx), 0.0f, 1.0f);
        const float fromFlame = std::hypot(x - flameX, (y - (flameBase - 14)) * 0.8f);
        Colour glass = scaled(fireColour(0.55f), 0.55f + 0.45f / (1.0f + fromFlame * fromFlame / 150.0f));
        glass = mix(glass, fireColour(0.75f), 0.6f / (1.0f + fromFlame * fromFlame / 60.0f));
        // Back bars show through the glass, soft and dark.
        for (uint32_t bar = 0; bar < 6; ++bar) {
            const float a = 0.35f + float(bar) * pi / 3;
            if (std::cos(a) > 0)
                continue;
            const float bx = lanternX + glassRadius * std::sin(a);
            glass = mix(glass, Colour{20, 8, 2}, 0.6f * std::clamp(2.0f - std::abs(x - bx), 0.0f, 1.0f));
        }
        float heat;
        const float flame = flameShape(x, y, heat);
        glass = mix(glass, fireColour(0.45f + 0.55f * heat), flame);
        for (uint32_t bar = 0; bar < 6; ++bar) {
            const float a = 0.35f + float(bar) * pi / 3;
            if (std::cos(a) <= 0)
                continue;
            const float bx = lanternX + glassRadius * std::sin(a);
            const float sheen = std::exp(-std::pow((std::sin(a) + 0.4f) / 0.3f, 2.0f));
            glass = mix(glass, brass(0.55f, sheen * 0.8f), std::clamp(2.4f - std::abs(x - bx), 0.0f, 1.0f));
        }
        colour = mix(colour, glass, cover);
    }

    // Rims and base.
    for (const float rim : {glassTop, glassBottom}) {
        const float across = std::clamp(2.5f - std::abs(y - rim), 0.0f, 1.0f) * std::clamp(glassRadius + 3 - std::abs(dx), 0.0f, 1.0f);
        colour = mix(colour, brass(0.6f, 0.4f * std::exp(-std::pow((dx / glassRadius + 0.4f) / 0.3f, 2.0f))), across);
    }
    if (y > glassBottom + 1 && y < ledgeTop) {
        const float v = (y - glassBottom) / (ledgeTop - glassBottom);
        const float halfWidth = 28.0f + 5.0f * v;
        const float cover = std::clamp(halfWidth - std::abs(dx) + 0.5f, 0.0f, 1.0f);
        colour = mix(colour, brass(0.45f * (1.0f - 0.7f * v), 0.3f * (1 - v) * std::exp(-std::pow(dx / halfWidth + 0.4f, 2.0f) / 0.05f)),
                     cover);
    }

    // Embers rising from the chimney and drifting left, toward the title.
    for (uint32_t i = 0; i < 46; ++i) {
        const float age = random01(i * 31 + 1);
        const float ex = lanternX - 4 + (random01(i * 31 + 2) - 0.5f) * 16 - age * age * 120 +
                         6 * std::sin(age * 9 + random01(i * 31 + 3) * 6);
        const float ey = 40 - age * 60 + (random01(i * 31 + 4) - 0.5f) * 10;
        const float r2 = (x - ex) * (x - ex) + (y - ey) * (y - ey);
        const float size = 0.5f + 0.7f * random01(i * 31 + 5);
        const float glow = (1.0f - age) * std::exp(-r2 / (size * size));
        colour = added(colour, scaled(fireColour(0.5f + 0.5f * (1 - age)), glow));
    }
    return colour;
}

// Median cut: splits the colour set until there are `count` boxes, always the box whose colours
// lie furthest from their mean (summed over its pixels) and along its widest spread, and gives
// each box its pixel-weighted mean. Large smooth areas thus get as many steps as small busy ones.
using WeightedColour = std::pair<std::array<uint8_t, 3>, uint32_t>;

struct Bucket {
    std::vector<WeightedColour> members;
    double error = 0;  // pixel-weighted squared distance from the mean
    uint32_t axis = 0; // component with the largest spread
};

Bucket makeBucket(std::vector<WeightedColour> members)
{
    Bucket bucket{std::move(members)};
    double sum[3] = {}, squares[3] = {}, weight = 0;
    for (const WeightedColour& m : bucket.members)
        for (uint32_t c = 0; c < 3; ++c) {
            sum[c] += double(m.first[c]) * m.second;
            squares[c] += double(m.first[c]) * m.first[c] * m.second;
        }
    for (const WeightedColour& m : bucket.members)
        weight += m.second;
    double widest = -1;
    for (uint32_t c = 0; c < 3; ++c) {
        const double spread = squares[c] - sum[c] * sum[c] / weight;
        bucket.error += spread;
        if (spread > widest) {
            widest = spread;
            bucket.axis = c;
        }
    }
    return bucket;
}

std::vector<Colour> medianCut(const std::vector<WeightedColour>& colours, uint32_t count)
{
    std::vector<Bucket> buckets = {makeBucket(colours)};
    while (buckets.size() < count) {
        size_t chosen = 0;
        for (size_t i = 1; i < buckets.size(); ++i)
            if (buckets[i].error > buckets[chosen].error)
                chosen = i;
        if (buckets[chosen].members.size() < 2 || buckets[chosen].error <= 0)
            break;
        std::vector<WeightedColour> members = std::move(buckets[chosen].members);
        const uint32_t axis = buckets[chosen].axis;
        std::sort(members.begin(), members.end(), [axis](const WeightedColour& a, const WeightedColour& b) {
            return a.first[axis] != b.first[axis] ? a.first[axis] < b.first[axis] : a.first < b.first;
        });
        uint64_t total = 0, half = 0;
        for (const WeightedColour& m : members)
            total += m.second;
        size_t split = 1;
        for (size_t i = 0; i + 1 < members.size(); ++i) {
            half += members[i].second;
            split = i + 1;
            if (half * 2 >= total)
                break;
        }
        buckets[chosen] = makeBucket({members.begin(), members.begin() + long(split)});
        buckets.push_back(makeBucket({members.begin() + long(split), members.end()}));
    }
    std::vector<Colour> palette;
    for (const Bucket& bucket : buckets) {
        double sum[3] = {}, weight = 0;
        for (const WeightedColour& m : bucket.members) {
            for (uint32_t c = 0; c < 3; ++c)
                sum[c] += double(m.first[c]) * m.second;
            weight += m.second;
        }
        palette.push_back({float(sum[0] / weight), float(sum[1] / weight), float(sum[2] / weight)});
    }
    return palette;
}

} // namespace

ArtBytes generateClosingPicture()
{
    if (!art2dLetteringReady())
        return {};
    std::vector<Colour> picture(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            Colour sum = {0, 0, 0};
            for (uint32_t sy = 0; sy < 3; ++sy)
                for (uint32_t sx = 0; sx < 3; ++sx)
                    sum = added(sum, sceneAt(float(x) + (float(sx) + 0.5f) / 3, float(y) + (float(sy) + 0.5f) / 3));
            picture[size_t(y) * width + x] = scaled(sum, 1.0f / 9);
        }

    // The title, lit from the lantern's side: gold at the top of the letters, amber below.
    struct Line {
        LetteringFont font;
        const char* text;
        uint32_t x, y, w, h;
        float tracking;
        Colour top, bottom;
    };
    const Line lines[3] = {
        {LetteringFont::serifBold, "CARBON", 14, 58, 150, 36, 0.08f, {63, 58, 34}, {58, 30, 6}},
        {LetteringFont::serifBold, "LANTERN", 14, 96, 150, 36, 0.02f, {63, 58, 34}, {58, 30, 6}},
        {LetteringFont::sans, "nIMB  1996", 14, 138, 150, 11, 0.3f, {30, 40, 52}, {22, 30, 42}},
    };
    for (const Line& line : lines) {
        const Coverage letters = letterBox(line.font, line.text, line.w, line.h, 1, line.tracking);
        for (uint32_t y = 0; y < line.h; ++y)
            for (uint32_t x = 0; x < line.w; ++x) {
                const float c = letters.at(x, y);
                if (c <= 0)
                    continue;
                Colour& pixel = picture[size_t(line.y + y) * width + line.x + x];
                const float warmth = 0.75f + 0.25f * float(x) / float(line.w);
                const Colour ink = scaled(mix(line.top, line.bottom, float(y) / float(line.h)), warmth);
                pixel = mix(pixel, ink, c);
            }
    }

    std::map<std::array<uint8_t, 3>, uint32_t> histogram;
    std::vector<std::array<uint8_t, 3>> levels(picture.size());
    for (size_t i = 0; i < picture.size(); ++i) {
        for (uint32_t c = 0; c < 3; ++c)
            levels[i][c] = uint8_t(std::clamp(std::lround(picture[i][c]), 0L, 63L));
        ++histogram[levels[i]];
    }
    const std::vector<Colour> palette = medianCut(std::vector<WeightedColour>(histogram.begin(), histogram.end()), 256);

    ArtBytes item(64000 + assetPaletteSize, 0);
    std::map<std::array<uint8_t, 3>, uint8_t> nearest;
    for (size_t i = 0; i < levels.size(); ++i) {
        auto found = nearest.find(levels[i]);
        if (found == nearest.end()) {
            uint32_t best = 0;
            float bestDistance = 1e9f;
            for (uint32_t e = 0; e < palette.size(); ++e) {
                const float dr = palette[e][0] - levels[i][0], dg = palette[e][1] - levels[i][1], db = palette[e][2] - levels[i][2];
                // Green weighs most, blue least, as the eye does.
                const float distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = e;
                }
            }
            found = nearest.emplace(levels[i], uint8_t(best)).first;
        }
        item[i] = found->second;
    }
    for (uint32_t e = 0; e < palette.size(); ++e)
        for (uint32_t c = 0; c < 3; ++c)
            item[64000 + 3 * e + c] = uint8_t(std::clamp(std::lround(palette[e][c]), 0L, 63L));
    return item;
}
