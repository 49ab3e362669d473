// worlds.cpp -- the four meshes and the two camera paths.
#include <cmath>

#include "demo/assets/asset_layout.h"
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

// A closed tube of `rings` rings along the course. Texture coordinates go 0, 255, 0, ... around
// and along, so every face shows the whole texture, mirrored from its neighbours, and the tube
// closes without a seam of duplicated vertices. ringScale narrows some rings into ribs.
void buildTube(MeshBuilder& mesh, const FlightCourse& course, uint32_t rings, const std::vector<ProfilePoint>& profile,
               double (*ringScale)(uint32_t), uint8_t (*ribSlot)(uint32_t, uint8_t))
{
    const uint32_t sides = uint32_t(profile.size());
    auto corner = [&](uint32_t ring, uint32_t side) {
        const CourseFrame frame = course.frameAt(course.length() * (ring % rings) / rings);
        const ProfilePoint& p = profile[side % sides];
        const double scale = ringScale(ring % rings);
        MeshCorner c;
        c.position = frame.position + frame.right * (p.x * scale) + frame.down * (p.y * scale);
        c.normal = frame.right * p.normalX + frame.down * p.normalY;
        c.u = side % 2 ? 255 : 0;
        c.v = ring % 2 ? 255 : 0;
        return c;
    };
    for (uint32_t ring = 0; ring < rings; ring++)
        for (uint32_t side = 0; side < sides; side++)
            mesh.quad(corner(ring, side), corner(ring, side + 1), corner(ring + 1, side + 1), corner(ring + 1, side),
                      ribSlot(ring, profile[side].slot));
}

ProfilePoint towardCentre(double x, double y, uint8_t slot)
{
    const double r = std::sqrt(x * x + y * y);
    return {x, y, -x / r, -y / r, slot};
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
    buildTube(mesh, courseA(), 110, profile, [](uint32_t ring) { return ring % 6 == 0 ? 0.86 : 1.0; },
              [](uint32_t ring, uint8_t slot) { return ring % 6 == 0 ? slotTexture2 : slot; });
    return mesh.write(size);
}

// Mesh 2: an octagonal duct of riveted plates with a band of grating every fifth ring.
Bytes octagonalDuct(uint32_t size)
{
    std::vector<ProfilePoint> profile;
    constexpr uint32_t sides = 8;
    for (uint32_t j = 0; j < sides; j++) {
        const double a = (j + 0.5) * turn / sides;
        profile.push_back(towardCentre(360 * std::sin(a), -360 * std::cos(a), slotTexture2));
    }
    MeshBuilder mesh;
    buildTube(mesh, courseB(), 60, profile, [](uint32_t) { return 1.0; },
              [](uint32_t ring, uint8_t slot) { return ring % 5 == 0 ? slotTexture3 : slot; });
    return mesh.write(size);
}

// Mesh 4: a gallery along the same course: grating floor, plated walls and a vaulted roof,
// spanned by a steel rib every fourth ring.
Bytes vaultedGallery(uint32_t size)
{
    std::vector<ProfilePoint> profile;
    constexpr double halfWidth = 300, floorLevel = 240, wallTop = -20;
    profile.push_back({-150, floorLevel, 0, -1, slotTexture3});
    profile.push_back({150, floorLevel, 0, -1, slotTexture3});
    profile.push_back({halfWidth, floorLevel, -0.7, -0.7, slotTexture2});
    profile.push_back({halfWidth, 110, -1, 0, slotTexture2});
    profile.push_back({halfWidth, wallTop, -1, 0, slotTexture2});
    for (uint32_t j = 1; j <= 6; j++) {   // the vault: a half circle over the walls
        const double a = j * (turn / 2) / 7;
        const double x = halfWidth * std::cos(a), y = wallTop - halfWidth * std::sin(a);
        profile.push_back({x, y, -std::cos(a), std::sin(a), slotTexture2});
    }
    profile.push_back({-halfWidth, wallTop, 1, 0, slotTexture2});
    profile.push_back({-halfWidth, 110, 1, 0, slotTexture2});
    profile.push_back({-halfWidth, floorLevel, 0.7, -0.7, slotTexture3});
    // Fourteen points, an even number, so the texture's mirrored repeats close round the tube.
    MeshBuilder mesh;
    buildTube(mesh, courseB(), 86, profile, [](uint32_t ring) { return ring % 4 == 0 ? 0.88 : 1.0; },
              [](uint32_t ring, uint8_t slot) { return ring % 4 == 0 ? slotTexture1 : slot; });
    return mesh.write(size);
}

// A surface of revolution about the z axis (z up the screen is negative z). Each section is a
// smooth run of (radius, z) points; sections meet at creases.
void buildLathe(MeshBuilder& mesh, const std::vector<std::vector<std::pair<double, double>>>& sections,
                uint32_t around, uint8_t slot)
{
    double totalLength = 0;
    for (const auto& section : sections)
        for (size_t i = 1; i < section.size(); i++)
            totalLength += std::hypot(section[i].first - section[i - 1].first, section[i].second - section[i - 1].second);
    double travelled = 0;
    for (const auto& section : sections) {
        std::vector<double> along(section.size(), travelled);
        for (size_t i = 1; i < section.size(); i++)
            along[i] = along[i - 1] + std::hypot(section[i].first - section[i - 1].first,
                                                 section[i].second - section[i - 1].second);
        travelled = along.back();
        auto corner = [&](size_t i, uint32_t k) {
            const size_t before = i > 0 ? i - 1 : i, after = i + 1 < section.size() ? i + 1 : i;
            const double dr = section[after].first - section[before].first;
            const double dz = section[after].second - section[before].second;
            const double a = (k % around) * turn / around;
            const double r = section[i].first;
            MeshCorner c;
            c.position = {r * std::cos(a), r * std::sin(a), section[i].second};
            // Outward: the profile runs from top to bottom, so its tangent turned a quarter.
            c.normal = {dz * std::cos(a), dz * std::sin(a), -dr};
            if (length(c.normal) < 1e-9) c.normal = {0, 0, section[i].second < 0 ? -1.0 : 1.0};
            // A strip of the texture per face, not all of it: the faces are a few pixels wide.
            c.u = k % 2 ? 80 : 0;
            c.v = uint32_t(std::lround(255 * along[i] / totalLength));
            return c;
        };
        for (size_t i = 0; i + 1 < section.size(); i++)
            for (uint32_t k = 0; k < around; k++)
                mesh.quad(corner(i, k), corner(i, k + 1), corner(i + 1, k + 1), corner(i + 1, k), slot);
    }
}

// A bar of square section from `from` to `to`, for the lantern's cage.
void buildBar(MeshBuilder& mesh, const std::vector<Vec3>& spine, double half, uint8_t slot)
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
                c.u = edge % 2 ? 24 : 0;
                c.v = at % 2 ? 64 : 0;
                return c;
            };
            mesh.quad(corner(i, k), corner(i, k + 1), corner(i + 1, k + 1), corner(i + 1, k), slot);
        }
    }
}

// Mesh 3: a storm lantern: chimney, cap, glass body in a cage of four bars, base and a ring
// handle above.
Bytes lantern(uint32_t size)
{
    MeshBuilder mesh;
    // Drawn in a frame from the handle's top (z = -437) to the base (210); the object turns
    // about its centre, so centre it there and bring it to 145 pixels high at 850.
    mesh.place(0.9, {0, 0, 0.9 * 113});
    buildLathe(mesh,
               {
                   {{4, -300}, {34, -298}, {40, -280}, {40, -236}},               // chimney
                   {{52, -236}, {110, -205}, {160, -168}, {168, -156}},           // cap
                   {{168, -156}, {120, -150}},                                    // cap's rim
                   {{118, -146}, {132, -110}, {140, -50}, {142, 0}, {140, 50}, {132, 110}, {118, 146}}, // glass
                   {{150, 150}, {168, 158}, {172, 178}, {160, 196}, {110, 206}, {4, 210}},            // base
               },
               20, slotTexture3);
    for (uint32_t bar = 0; bar < 4; bar++) {
        const double a = (bar + 0.5) * turn / 4;
        std::vector<Vec3> spine;
        for (double z : {-150.0, -100.0, -50.0, 0.0, 50.0, 100.0, 150.0}) {
            const double r = 150 + 8 * std::cos(z / 150 * turn / 4);
            spine.push_back({r * std::cos(a), r * std::sin(a), z});
        }
        buildBar(mesh, spine, 9, slotTexture2);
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
        c.u = k % 2 ? 24 : 0;
        c.v = i % 2 ? 64 : 0;
        return c;
    };
    for (uint32_t i = 0; i < ringSteps; i++)
        for (uint32_t k = 0; k < tubeSteps; k++)
            mesh.quad(handleCorner(i, k), handleCorner(i, k + 1), handleCorner(i + 1, k + 1), handleCorner(i + 1, k),
                      slotTexture2);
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
