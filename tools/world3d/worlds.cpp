// worlds.cpp -- the four meshes and the two camera paths.
#include <algorithm>
#include <cmath>
#include <functional>

#include "demo/assets/asset_layout.h"
#include "tools/world3d/atlas.h"
#include "tools/world3d/flight_course.h"

namespace {

constexpr double turn = 6.28318530717958647692;

// Texture slots: 0, 3 and 4 name texture 1, slot 1 texture 2, slot 2 texture 3.
constexpr uint8_t slotTexture1 = 0, slotTexture2 = 1, slotTexture3 = 2;

// Flight 1: a trefoil knot, its strands far enough apart for a tunnel round each.
Vec3 trefoil(double t)
{
    const double a = t * turn;
    return {1050 * (std::sin(a) + 2 * std::sin(2 * a)), 1050 * (std::cos(a) - 2 * std::cos(2 * a)),
            -1600 * std::sin(3 * a)};
}

// Flights 2 and 4: a figure of eight that climbs over itself at the crossing.
Vec3 figureEight(double t)
{
    const double a = t * turn;
    return {2700 * std::sin(a), -900 * std::cos(a), 1800 * std::sin(2 * a)};
}

const FlightCourse& courseA()
{
    static const FlightCourse course(trefoil);
    return course;
}

const FlightCourse& courseB()
{
    static const FlightCourse course(figureEight);
    return course;
}

// One point of a tunnel's cross-section: across (right) and down from the centre line, the
// normal pointing into the tunnel, and the texture of the faces that start there.
struct ProfilePoint {
    double x, y;
    double normalX, normalY;
    uint8_t slot;
};

// What a face of a tube shows: a texture slot and the rectangle of that texture on the face.
struct TubeSurface {
    uint8_t slot;
    AtlasRegion region;
};

constexpr AtlasRegion wholeTexture = {0, 0, 255, 255};

// A closed tube with a ring at each arc length of `ringAt` (an even number of them, ascending
// from 0 along one lap). Texture coordinates go to the region's two edges in turn around and
// along, so every face shows the whole region, mirrored from its neighbours, and the tube
// closes without a seam of duplicated vertices. ringScale widens or narrows a ring.
void buildTube(MeshBuilder& mesh, const FlightCourse& course, const std::vector<double>& ringAt,
               const std::vector<ProfilePoint>& profile, const std::function<double(uint32_t)>& ringScale,
               const std::function<TubeSurface(uint32_t ring, uint32_t side)>& surface)
{
    const uint32_t sides = uint32_t(profile.size()), rings = uint32_t(ringAt.size());
    auto corner = [&](uint32_t ring, uint32_t side, const AtlasRegion& region) {
        const CourseFrame frame = course.frameAt(ringAt[ring % rings]);
        const ProfilePoint& p = profile[side % sides];
        const double scale = ringScale(ring % rings);
        MeshCorner c;
        c.position = frame.position + frame.right * (p.x * scale) + frame.down * (p.y * scale);
        c.normal = frame.right * p.normalX + frame.down * p.normalY;
        c.u = side % 2 ? region.u1 : region.u0;
        c.v = ring % 2 ? region.v1 : region.v0;
        return c;
    };
    for (uint32_t ring = 0; ring < rings; ring++)
        for (uint32_t side = 0; side < sides; side++) {
            const TubeSurface face = surface(ring, side);
            mesh.quad(corner(ring, side, face.region), corner(ring, side + 1, face.region),
                      corner(ring + 1, side + 1, face.region), corner(ring + 1, side, face.region), face.slot);
        }
}

std::vector<double> evenRings(const FlightCourse& course, uint32_t rings)
{
    std::vector<double> at;
    for (uint32_t ring = 0; ring < rings; ring++) at.push_back(course.length() * ring / rings);
    return at;
}

ProfilePoint towardCentre(double x, double y, uint8_t slot)
{
    const double r = std::sqrt(x * x + y * y);
    return {x, y, -x / r, -y / r, slot};
}

// A lamp on a tube's wall: a small octahedron of flame, `inset` in from the wall at `angle`
// (0 straight up, a quarter turn to the right) of the ring at arc length s.
void buildLamp(MeshBuilder& mesh, const FlightCourse& course, double s, double angle, double fromCentre, double size)
{
    const CourseFrame frame = course.frameAt(s);
    const Vec3 out = frame.right * std::sin(angle) - frame.down * std::cos(angle);
    const Vec3 across = cross(frame.forward, out);
    const Vec3 centre = frame.position + out * fromCentre;
    const Vec3 tips[6] = {out, out * -1, frame.forward, across, frame.forward * -1, across * -1};
    auto corner = [&](uint32_t tip) {
        MeshCorner c;
        c.position = centre + tips[tip] * (tip < 2 ? size * 0.6 : size);
        c.normal = tips[tip];
        // The flame's hot heart at the lamp's waist, its dim ends at the two tips.
        c.u = tip % 2 ? atlasFlame.u1 : atlasFlame.u0;
        c.v = tip == 0 ? atlasFlame.v0 : tip == 1 ? atlasFlame.v1 : (atlasFlame.v0 + atlasFlame.v1 * 2) / 3;
        return c;
    };
    for (uint32_t k = 0; k < 4; k++) {
        mesh.triangle(corner(0), corner(2 + k), corner(2 + (k + 1) % 4), slotTexture3);
        mesh.triangle(corner(1), corner(2 + (k + 1) % 4), corner(2 + k), slotTexture3);
    }
}

// Mesh 1: a round stone tunnel on a flat floor of plates, with an iron arch every sixth ring.
Bytes stoneTunnel(uint32_t size)
{
    std::vector<ProfilePoint> profile;
    constexpr uint32_t sides = 12;
    constexpr double radius = 330, floorLevel = 230;
    for (uint32_t j = 0; j < sides; j++) {
        const double a = (j + 0.5) * turn / sides;
        const double x = radius * std::sin(a), y = -radius * std::cos(a);
        if (y > floorLevel)
            profile.push_back({x, floorLevel, 0, -1, slotTexture2});
        else
            profile.push_back(towardCentre(x, y, slotTexture1));
    }
    MeshBuilder mesh;
    buildTube(mesh, courseA(), evenRings(courseA(), 110), profile,
              [](uint32_t ring) { return ring % 6 == 0 ? 0.86 : 1.0; },
              [&](uint32_t ring, uint32_t side) {
                  return TubeSurface{ring % 6 == 0 ? slotTexture2 : profile[side].slot, wholeTexture};
              });
    return mesh.write(size);
}

// Along the metal flights' course the world changes with the music: a ring's arc length says
// what it is. The flights run from rest at the course's start, the second one about 700 units a
// second for 17 seconds, the fourth about 500 a second for 35, through sections of the song
// about 8.7 seconds long.
bool within(uint32_t ring, uint32_t first, uint32_t last) { return ring >= first && ring <= last; }

// Mesh 2: an octagonal duct of riveted steel, narrowed into a rib every fourth ring. Lamps
// light it in pools, it opens into a lit chamber as the song changes section, passes a heavy
// arch, and the pools come faster until the last stretch is all lantern light.
Bytes octagonalDuct(uint32_t size)
{
    constexpr uint32_t sides = 8, seenRings = 36, restRings = 12;
    constexpr double radius = 360, seenLength = 13200;
    std::vector<ProfilePoint> profile;
    for (uint32_t j = 0; j < sides; j++) {
        const double a = (j + 0.5) * turn / sides;
        profile.push_back(towardCentre(radius * std::sin(a), -radius * std::cos(a), slotTexture3));
    }
    // Dense rings where the flight goes, sparse ones on the way back round to the start.
    std::vector<double> ringAt;
    for (uint32_t ring = 0; ring < seenRings; ring++) ringAt.push_back(seenLength * ring / seenRings);
    for (uint32_t ring = 0; ring < restRings; ring++)
        ringAt.push_back(seenLength + (courseB().length() - seenLength) * ring / restRings);

    // Faces are numbered by the ring they start at.
    auto chamber = [](uint32_t ring) { return within(ring, 16, 19); };
    auto pool = [](uint32_t ring) { return ring == 5 || ring == 10 || ring == 26 || ring == 28 || within(ring, 30, 35); };
    auto lit = [&](uint32_t ring) { return pool(ring) || within(ring, 15, 19); };
    auto arch = [](uint32_t ring) { return ring == 23; };
    const auto scale = [&](uint32_t ring) {
        if (chamber(ring)) return ring == 16 || ring == 19 ? 1.4 : 1.75;
        if (arch(ring)) return 0.72;
        return ring % 4 == 2 && ring < seenRings ? 0.92 : 1.0;
    };
    MeshBuilder mesh;
    buildTube(mesh, courseB(), ringAt, profile, scale, [&](uint32_t ring, uint32_t) {
        return TubeSurface{slotTexture3, lit(ring) ? atlasLitPlate : atlasSteel};
    });
    const double apothem = radius * std::cos(turn / 16);
    for (uint32_t ring = 0; ring + 1 < seenRings; ring++) {
        const double s = (ringAt[ring] + ringAt[ring + 1]) / 2;
        const double wall = apothem * std::min(scale(ring), scale(ring + 1));
        if (ring == 17)
            for (double a : {0.25, 0.75}) buildLamp(mesh, courseB(), s, a * turn, wall - 75, 56);
        else if (pool(ring))
            buildLamp(mesh, courseB(), s, (ring % 2 ? 1.0 / 8 : 7.0 / 8) * turn, wall - 55, 46);
    }
    return mesh.write(size);
}

// Mesh 4: a gallery along the same course: a floor, plated walls and a vaulted roof, narrowed
// into a rib every fourth ring. The first section is cold steel with one lit bay; in the
// second a lit walkway runs along the floor under lamps; in the third the gallery passes an
// arch into a wide lit hall; in the fourth lit bays come faster and faster until all of it
// glows, to the end of the lap, where the flight would start again in the cold.
Bytes vaultedGallery(uint32_t size)
{
    std::vector<ProfilePoint> profile;
    constexpr double halfWidth = 300, floorLevel = 240, wallTop = -20;
    profile.push_back({-150, floorLevel, 0, -1, slotTexture3});
    profile.push_back({150, floorLevel, 0, -1, slotTexture3});
    profile.push_back({halfWidth, floorLevel, -0.7, -0.7, slotTexture3});
    profile.push_back({halfWidth, 110, -1, 0, slotTexture3});
    profile.push_back({halfWidth, wallTop, -1, 0, slotTexture3});
    for (uint32_t j = 1; j <= 6; j++) {   // the vault: a half circle over the walls
        const double a = j * (turn / 2) / 7;
        const double x = halfWidth * std::cos(a), y = wallTop - halfWidth * std::sin(a);
        profile.push_back({x, y, -std::cos(a), std::sin(a), slotTexture3});
    }
    profile.push_back({-halfWidth, wallTop, 1, 0, slotTexture3});
    profile.push_back({-halfWidth, 110, 1, 0, slotTexture3});
    profile.push_back({-halfWidth, floorLevel, 0.7, -0.7, slotTexture3});
    // Fourteen points, an even number, so the texture's mirrored repeats close round the tube.
    constexpr uint32_t rings = 68;
    auto floorSide = [](uint32_t side) { return side == 0 || side == 1 || side == 13; };
    auto hall = [](uint32_t ring) { return within(ring, 34, 41); };
    auto arch = [](uint32_t ring) { return ring == 32 || ring == 44; };
    auto walkway = [](uint32_t ring) { return within(ring, 15, 30); };
    auto litBay = [&](uint32_t ring) {
        for (uint32_t bay : {9u, 48u, 51u, 53u, 55u, 56u, 57u})
            if (ring == bay) return true;
        return hall(ring) || within(ring, 58, rings - 1);
    };
    const auto scale = [&](uint32_t ring) {
        if (hall(ring)) return ring == 34 || ring == 41 ? 1.07 : 1.15;
        if (arch(ring)) return 0.76;
        return ring % 4 == 0 ? 0.88 : 1.0;
    };
    MeshBuilder mesh;
    buildTube(mesh, courseB(), evenRings(courseB(), rings), profile, scale, [&](uint32_t ring, uint32_t side) {
        if (litBay(ring) || (walkway(ring) && floorSide(side))) return TubeSurface{slotTexture3, atlasLitPlate};
        return TubeSurface{slotTexture3, atlasSteel};
    });
    const double length = courseB().length();
    for (uint32_t ring = 0; ring < rings; ring++) {
        const double s = length * (ring + 0.5) / rings;
        const double wall = halfWidth * std::min(scale(ring), scale(ring + 1)) - 50;
        if (ring == 9 || (litBay(ring) && !hall(ring) && ring >= 57) || (hall(ring) && ring % 3 == 2)) {
            buildLamp(mesh, courseB(), s, turn / 4, wall, 46);
            buildLamp(mesh, courseB(), s, -turn / 4, wall, 46);
        } else if (walkway(ring) && ring % 4 == 1) {
            buildLamp(mesh, courseB(), s, ring % 8 == 1 ? turn / 4 : -turn / 4, wall, 46);
        }
    }
    return mesh.write(size);
}

// A run of a surface of revolution about the z axis (z up the screen is negative z): smooth
// (radius, z) points from top to bottom, the rows `v0` to `v1` of `region` spread along it,
// and seen from outside, or from inside where the surface is the far side of clear glass.
struct LatheSection {
    std::vector<std::pair<double, double>> points;
    AtlasRegion region;
    uint32_t v0, v1;
    bool inward;
};

// Sections meet at creases.
void buildLathe(MeshBuilder& mesh, const std::vector<LatheSection>& sections, uint32_t around)
{
    for (const LatheSection& section : sections) {
        const auto& points = section.points;
        std::vector<double> along(points.size(), 0);
        for (size_t i = 1; i < points.size(); i++)
            along[i] = along[i - 1] + std::hypot(points[i].first - points[i - 1].first, points[i].second - points[i - 1].second);
        auto corner = [&](size_t i, uint32_t k) {
            const size_t before = i > 0 ? i - 1 : i, after = i + 1 < points.size() ? i + 1 : i;
            const double dr = points[after].first - points[before].first;
            const double dz = points[after].second - points[before].second;
            const double a = (k % around) * turn / around;
            const double r = points[i].first;
            MeshCorner c;
            c.position = {r * std::cos(a), r * std::sin(a), points[i].second};
            // Outward: the profile runs from top to bottom, so its tangent turned a quarter.
            c.normal = Vec3{dz * std::cos(a), dz * std::sin(a), -dr} * (section.inward ? -1.0 : 1.0);
            if (length(c.normal) < 1e-9) c.normal = {0, 0, points[i].second < 0 ? -1.0 : 1.0};
            c.u = k % 2 ? section.region.u1 : section.region.u0;
            c.v = uint32_t(std::lround(section.v0 + (double(section.v1) - section.v0) * along[i] / along.back()));
            return c;
        };
        for (size_t i = 0; i + 1 < points.size(); i++)
            for (uint32_t k = 0; k < around; k++)
                mesh.quad(corner(i, k), corner(i, k + 1), corner(i + 1, k + 1), corner(i + 1, k), slotTexture3);
    }
}

// A brass bar of square section along `spine`, for the lantern's cage.
void buildBar(MeshBuilder& mesh, const std::vector<Vec3>& spine, double half)
{
    for (size_t i = 0; i + 1 < spine.size(); i++) {
        const Vec3 along = normalised(spine[i + 1] - spine[i]);
        const Vec3 outward = normalised(Vec3{spine[i].x, spine[i].y, 0});
        const Vec3 side = normalised(cross(along, outward));
        const Vec3 offsets[4] = {outward + side, outward - side, side * -1 - outward, side - outward};
        for (uint32_t k = 0; k < 4; k++) {
            auto corner = [&](size_t at, uint32_t edge) {
                MeshCorner c;
                c.position = spine[at] + offsets[edge % 4] * half;
                c.normal = offsets[edge % 4];
                c.u = edge % 2 ? atlasBrass.u1 : atlasBrass.u0;
                c.v = uint32_t(std::lround(30 + 200.0 * at / (spine.size() - 1)));
                return c;
            };
            mesh.quad(corner(i, k), corner(i, k + 1), corner(i + 1, k + 1), corner(i + 1, k), slotTexture3);
        }
    }
}

// Mesh 3: a storm lantern of polished brass: chimney, cap, a clear glass globe in a cage of
// four bars with a flame standing on its burner inside, base and a ring handle above. The
// globe is its far half seen through the near one, lit by the flame in front of it.
Bytes lantern(uint32_t size)
{
    MeshBuilder mesh;
    // Drawn in a frame from the handle's top (z = -437) to the base (210); the object turns
    // about its centre, so centre it there and bring it to 145 pixels high at 850.
    mesh.place(0.9, {0, 0, 0.9 * 113});
    const AtlasRegion& brass = atlasBrass;
    buildLathe(mesh,
               {
                   {{{4, -300}, {34, -298}, {40, -280}, {40, -236}}, brass, 150, 40, false},      // chimney
                   {{{52, -236}, {110, -205}, {160, -168}, {168, -156}}, brass, 20, 120, false},  // cap
                   {{{168, -156}, {120, -150}}, brass, 200, 230, false},                          // cap's rim
                   {{{118, -146}, {132, -110}, {140, -50}, {142, 0}, {140, 50}, {132, 110}, {118, 146}},
                    atlasGlass, 0, 255, true},                                                    // glass
                   {{{150, 150}, {168, 158}, {172, 178}, {160, 196}, {110, 206}, {4, 210}}, brass, 60, 200, false}, // base
                   {{{8, 70}, {30, 76}, {48, 146}}, brass, 90, 170, false},                         // burner
               },
               16);
    // The flame, its hot heart low down, bigger than life so that it reads from afar.
    buildLathe(mesh,
               {{{{1, -118}, {12, -92}, {26, -52}, {34, -16}, {32, 18}, {20, 44}, {4, 58}}, atlasFlame,
                 atlasFlame.v0, atlasFlame.v1, false}},
               8);
    for (uint32_t bar = 0; bar < 4; bar++) {
        const double a = (bar + 0.5) * turn / 4;
        std::vector<Vec3> spine;
        for (double z : {-150.0, -100.0, -50.0, 0.0, 50.0, 100.0, 150.0}) {
            const double r = 150 + 8 * std::cos(z / 150 * turn / 4);
            spine.push_back({r * std::cos(a), r * std::sin(a), z});
        }
        buildBar(mesh, spine, 9);
    }
    // The handle: a ring standing on the chimney, across the x axis.
    constexpr uint32_t ringSteps = 14, tubeSteps = 6;
    constexpr double ringRadius = 95, tubeRadius = 12, centreZ = -330;
    auto handleCorner = [&](uint32_t i, uint32_t k) {
        const double a = (i % ringSteps) * turn / ringSteps, b = (k % tubeSteps) * turn / tubeSteps;
        const Vec3 centre = {ringRadius * std::cos(a), 0, centreZ + ringRadius * std::sin(a)};
        const Vec3 outward = {std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b)};
        MeshCorner c;
        c.position = centre + outward * tubeRadius;
        c.normal = outward;
        c.u = k % 2 ? atlasBrass.u1 : atlasBrass.u0;
        c.v = i % 2 ? 150 : 90;
        return c;
    };
    for (uint32_t i = 0; i < ringSteps; i++)
        for (uint32_t k = 0; k < tubeSteps; k++)
            mesh.quad(handleCorner(i, k), handleCorner(i, k + 1), handleCorner(i + 1, k + 1), handleCorner(i + 1, k),
                      slotTexture3);
    return mesh.write(size);
}

} // namespace

Bytes generateWorldMesh(uint32_t mesh)
{
    const uint32_t size = assetMeshSizes[mesh];
    switch (mesh) {
    case 1: return stoneTunnel(size);
    case 2: return octagonalDuct(size);
    case 3: return lantern(size);
    case 4: return vaultedGallery(size);
    default: return {};
    }
}

// Four fifths of the knot, easing in from rest and back to rest at the end of the records, so
// a scene that outlasts the flight ends hovering in the tunnel.
Bytes generateCameraPathA()
{
    const double cruise = courseA().length() * 0.8 / (assetCameraPathARecords - 150);
    return cameraRecords(courseA(), cruiseDistances(assetCameraPathARecords, cruise, 60, 200), 420);
}

// Two laps of the figure of eight; both flights start at the first record.
Bytes generateCameraPathB()
{
    const double cruise = courseB().length() * 2 / (assetCameraPathBRecords - 150);
    return cameraRecords(courseB(), cruiseDistances(assetCameraPathBRecords, cruise, 60, 200), 420);
}
