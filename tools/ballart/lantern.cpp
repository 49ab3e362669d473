// lantern.cpp -- the ball object: a lantern that builds itself from the ground up and lights.
//
// All measures are in pixels of the 320 x 200 screen (the item stores 1/128 of a pixel); y grows
// downwards and the cloud turns about the vertical axis through the screen's centre. Angles
// are counted in 1,024 entries per turn, like the production's tables. The balls of a ring or a bar touch and overlap (spacing 6 to 7
// pixels for balls 13 to 16 pixels wide), which makes them read as beaded metal.
#include "tools/ballart/ballart.h"

#include "demo/assets/asset_layout.h"

#include <cmath>

namespace {

constexpr int32_t unitsPerPixel = 128;
constexpr uint32_t turnEntries = 1024;
constexpr int32_t lanternDrop = 6; // the whole lantern sits this far below the screen's centre

// Sprite types (sizes and materials: demo/balls/ball_sprites.h).
constexpr uint8_t sootBall = 0, bronzeBall = 1, amberBall = 2, goldBall = 3, steelBall = 4, flameBall = 5;

constexpr double pi = 3.14159265358979323846;

double cosineOf(uint32_t entry) { return std::cos(2 * pi * (entry % turnEntries) / turnEntries); }
double sineOf(uint32_t entry) { return std::sin(2 * pi * (entry % turnEntries) / turnEntries); }

class Lantern {
public:
    std::vector<BallPoint> points;

    // A point at `radius` pixels from the axis, at `entry` of a turn, `y` pixels down.
    void add(double radius, uint32_t entry, double y, uint8_t type)
    {
        const int32_t r = int32_t(std::lround(radius * unitsPerPixel));
        points.push_back({int32_t(std::lround(double(r) * cosineOf(entry))),
                          int32_t(std::lround((y + lanternDrop) * unitsPerPixel)),
                          int32_t(std::lround(double(r) * sineOf(entry))), type});
    }

    // A horizontal ring of balls `spacing` pixels apart, starting at `phase` of a turn.
    void ring(double y, double radius, double spacing, uint8_t type, uint32_t phase = 0)
    {
        const uint32_t count = ringCount(radius, spacing);
        for (uint32_t i = 0; i < count; ++i) add(radius, phase + i * turnEntries / count, y, type);
    }

    static uint32_t ringCount(double radius, double spacing)
    {
        const long count = std::lround(2 * pi * radius / spacing);
        return count < 1 ? 1 : uint32_t(count);
    }
};

// The steel foot, flaring out, and the bronze ring the cage stands on.
void buildFoot(Lantern& lantern)
{
    lantern.ring(76, 44, 7, steelBall);
    lantern.ring(69, 50, 7, steelBall, 12);
    lantern.ring(61, 46, 7, bronzeBall);
}

// Six bronze bars bulging like a barrel, grown together level by level from the foot up.
constexpr uint32_t cageBars = 6;
constexpr double cageBottom = 55, cageTop = -42;

void buildCage(Lantern& lantern)
{
    constexpr uint32_t levels = 16;
    for (uint32_t level = 0; level <= levels; ++level) {
        const double y = cageBottom + (cageTop - cageBottom) * level / levels;
        const double bulge = 6.0 * sineOf(level * (turnEntries / 2) / levels);
        for (uint32_t bar = 0; bar < cageBars; ++bar) lantern.add(42 + bulge, bar * turnEntries / cageBars, y, bronzeBall);
    }
    lantern.ring(cageTop - 5, 43, 6.5, bronzeBall, 64);
}

// The roof: rings of soot-black metal narrowing to the crown, then the gold crown and handle.
void buildRoof(Lantern& lantern)
{
    const double roofRings[][2] = {{-53, 40}, {-59, 32}, {-65, 24}, {-71, 16}, {-76, 9}};
    uint32_t phase = 0;
    for (const auto& ring : roofRings) {
        lantern.ring(ring[0], ring[1], 6.5, sootBall, phase);
        phase += 37;
    }
    lantern.ring(-81, 6, 6, goldBall);
    // The handle: a half circle standing on the crown, in the plane of the first cage bar.
    constexpr double handleRadius = 15, handleCentre = -82;
    constexpr uint32_t handleBalls = 13;
    for (uint32_t i = 0; i < handleBalls; ++i) {
        const uint32_t entry = i * (turnEntries / 2) / (handleBalls - 1); // 0 to half a turn
        const double x = handleRadius * cosineOf(entry);
        const double y = handleCentre - handleRadius * sineOf(entry);
        lantern.points.push_back({int32_t(std::lround(x * unitsPerPixel)),
                                  int32_t(std::lround((y + lanternDrop) * unitsPerPixel)), 0, goldBall});
    }
}

// The burner dish and the flame above it: a teardrop, round at the root and drawn to a point,
// surfaced with balls row by row from the root up, blue at the root, hot in the body, gold and
// amber at the tip.
void buildFlame(Lantern& lantern)
{
    lantern.ring(40, 11, 6, sootBall);
    lantern.add(0, 0, 40, sootBall);

    constexpr double root = 33, tip = -38, widest = 21;
    // radius(t) = k sqrt(t) (1 - t), widest at t = 1/3: k = widest / (sqrt(1/3) * 2/3).
    const double k = widest / (std::sqrt(1.0 / 3.0) * 2.0 / 3.0);
    constexpr uint32_t rows = 16;
    uint32_t phase = 0;
    for (uint32_t row = 0; row < rows; ++row) {
        const double t = (row + 0.5) / rows;
        const double y = root + (tip - root) * t;
        const double radius = k * std::sqrt(t) * (1 - t);
        const uint8_t type = t < 0.12 ? steelBall : t < 0.68 ? flameBall : t < 0.86 ? goldBall : amberBall;
        const uint32_t count = Lantern::ringCount(radius, 4.5);
        for (uint32_t i = 0; i < count; ++i) lantern.add(radius, phase + i * turnEntries / count, y, type);
        phase += 389; // near the golden angle: the rows' balls do not line up
    }
}

void writeS16(std::vector<uint8_t>& bytes, int32_t value)
{
    bytes.push_back(uint8_t(value));
    bytes.push_back(uint8_t(uint32_t(value) >> 8));
}

}  // namespace

std::vector<BallPoint> lanternPoints()
{
    Lantern lantern;
    buildFoot(lantern);
    buildCage(lantern);
    buildRoof(lantern);
    buildFlame(lantern);
    return lantern.points;
}

std::vector<uint8_t> generateBallObject()
{
    const std::vector<BallPoint> points = lanternPoints();
    std::vector<uint8_t> item(30, 0);
    writeS16(item, int32_t(points.size()));
    for (const BallPoint& point : points) writeS16(item, point.x);
    for (const BallPoint& point : points) writeS16(item, point.y);
    for (const BallPoint& point : points) writeS16(item, point.z);
    for (const BallPoint& point : points) item.push_back(point.type);
    item.resize(assetBallObjectSize, 0); // the unused tail of the item
    return item;
}
