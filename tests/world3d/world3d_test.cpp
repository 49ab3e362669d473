// world3d_test.cpp -- the generated meshes, paths, textures and tables are valid, the cameras
// keep clear of the walls, and rendered frames of every scene fill the screen.
#include "demo/assets/asset_store.h"
#include "demo/scene3d/scene3d.h"
#include "demo/screen/screen.h"
#include "tools/assetpack/manifest.h"
#include "tools/world3d/atlas.h"
#include "tools/world3d/world3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// Reads a little-endian 16-bit word and sign-extends it through int16_t: the bytes FE FF become
// 65534, then -2. The index is not checked, so the caller keeps at + 1 inside b.
int32_t s16(const Bytes& b, size_t at) { return int16_t(uint16_t(b[at] | b[at + 1] << 8)); }
uint32_t u16(const Bytes& b, size_t at) { return uint32_t(b[at] | b[at + 1] << 8); }

struct Point {
    double x, y, z;
};

Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point cross(Point a, Point b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(Point a) { return std::sqrt(dot(a, a)); }

struct Triangle {
    Point a, b, c;
};

struct Mesh {
    std::vector<Point> vertices;
    std::vector<Triangle> faces; // without the zero-area fillers
};

// Decodes only what the distance checks need, the positions and the faces. The header holds the
// face count at byte 2, and at bytes 4 and 6 the byte offset of the last 6-byte record of the
// vertices and of the extras, so a value of 54 means 54 / 6 + 1 = 10 records.
Mesh readMesh(const Bytes& m)
{
    Mesh mesh;
    const uint32_t faces = u16(m, 2), vertices = u16(m, 4) / 6 + 1, extras = u16(m, 6) / 6 + 1;
    for (uint32_t v = 0; v < vertices; v++)
        mesh.vertices.push_back({double(s16(m, 10 + 6 * v)), double(s16(m, 12 + 6 * v)), double(s16(m, 14 + 6 * v))});
    // The faces follow the 10-byte header, the vertices and the extras. Each takes 10 bytes, of
    // which only the first three words, its corners, are read here.
    const size_t faceStart = 10 + 6 * vertices + 6 * extras;
    for (uint32_t f = 0; f < faces; f++) {
        const size_t at = faceStart + 10 * f;
        // A corner is stored as the byte offset of its vertex, not as its number: 12 means vertex
        // 2.
        const Triangle t = {mesh.vertices[u16(m, at) / 6], mesh.vertices[u16(m, at + 2) / 6],
                            mesh.vertices[u16(m, at + 4) / 6]};
        // A filler's cross product is zero, and distanceToTriangle would divide by its length, so
        // fillers have to be dropped here.
        if (length(cross(t.b - t.a, t.c - t.a)) > 0) mesh.faces.push_back(t);
    }
    return mesh;
}

// Distance from p to the triangle (the closest of its plane inside, its edges and corners).
double distanceToTriangle(Point p, const Triangle& t)
{
    // The length of n is twice the triangle's area; dividing by it below turns the dot product
    // into a distance from the plane.
    const Point n = cross(t.b - t.a, t.c - t.a);
    const double area = length(n);
    const Point corners[3] = {t.a, t.b, t.c};
    bool inside = true;
    // p projects into the triangle when it lies on the inner side of all three edges. Both cross
    // products turn with the order of the corners, so either winding works.
    for (int i = 0; i < 3; i++)
        inside = inside && dot(cross(corners[(i + 1) % 3] - corners[i], p - corners[i]), n) >= 0;
    if (inside) return std::fabs(dot(p - t.a, n)) / area;
    double best = 1e300;
    for (int i = 0; i < 3; i++) {
        const Point e = corners[(i + 1) % 3] - corners[i];
        // Clamping to 0 to 1 keeps the closest point on the edge itself. The two ends are the
        // corners, which therefore need no check of their own.
        const double along = std::clamp(dot(p - corners[i], e) / dot(e, e), 0.0, 1.0);
        const Point closest = {corners[i].x + e.x * along, corners[i].y + e.y * along, corners[i].z + e.z * along};
        best = std::min(best, length(p - closest));
    }
    return best;
}

// Takes the first three words of each camera record, its position. The three cosine and sine pairs
// after it are left to RecordsAreUnitRotationsMovingSmoothly.
std::vector<Point> cameraPositions(const Bytes& path)
{
    std::vector<Point> cameras;
    for (size_t at = 0; at < path.size(); at += assetCameraRecordSize)
        cameras.push_back({double(s16(path, at)), double(s16(path, at + 2)), double(s16(path, at + 4))});
    return cameras;
}

TEST(WorldMeshes, FillTheirItemsAndStayInsideTheEngineBuffers)
{
    for (uint32_t number = 1; number <= 4; number++) {
        SCOPED_TRACE(number);
        const Bytes m = generateWorldMesh(number);
        // The layout checks have to end the test when they fail: the reads below have no bounds
        // check, and the copy into the store relies on the item having exactly its slot's size.
        ASSERT_EQ(m.size(), assetMeshSizes[number]);
        const uint32_t faces = u16(m, 2), vertices = u16(m, 4) / 6 + 1, extras = u16(m, 6) / 6 + 1;
        // The fourth header word is the byte offset of the last face: 990 for 100 faces.
        ASSERT_EQ(u16(m, 8), (faces - 1) * 10);
        // The 18 bytes per vertex are three 6-byte records: the position ahead of the extras and,
        // behind the faces, a normal and then a record whose first two words must fit in a byte.
        ASSERT_EQ(10 + 18 * vertices + 6 * extras + 10 * faces, m.size());
        EXPECT_LE(vertices, 2500u);
        EXPECT_LE(extras, 3500u);
        EXPECT_LE(faces, 3500u);
        const size_t normalStart = 10 + 6 * vertices + 6 * extras + 10 * faces;
        for (uint32_t v = 0; v < vertices; v++) {
            // Normals are scaled to a length of 255. Rounding three components by up to 0.5 each
            // changes the length by at most 0.87, which the tolerance of 1.5 covers.
            const double n = std::hypot(s16(m, normalStart + 6 * v), s16(m, normalStart + 6 * v + 2),
                                        s16(m, normalStart + 6 * v + 4));
            ASSERT_NEAR(n, 255, 1.5) << "normal of vertex " << v;
            ASSERT_LE(u16(m, normalStart + 6 * vertices + 6 * v), 255u);
            ASSERT_LE(u16(m, normalStart + 6 * vertices + 6 * v + 2), 255u);
        }
        // loadMesh is given only a number, so the mesh must already lie at its offset in the
        // store. The face count it leaves behind shows that the engine reads the header as this
        // test does.
        std::memcpy(assetStore + assetMeshOffsets[number], m.data(), m.size());
        EXPECT_TRUE(loadMesh(number));
        EXPECT_EQ(sceneVariables.faceCount, faces);
    }
}

TEST(WorldPaths, RecordsAreUnitRotationsMovingSmoothly)
{
    struct Case {
        Bytes path;
        uint32_t records;
    };
    for (const Case& c : {Case{generateCameraPathA(), assetCameraPathARecords}, Case{generateCameraPathB(), assetCameraPathBRecords}}) {
        ASSERT_EQ(c.path.size(), c.records * assetCameraRecordSize);
        const std::vector<Point> cameras = cameraPositions(c.path);
        double fastest = 0;
        for (uint32_t r = 0; r < c.records; r++) {
            for (int pair = 0; pair < 3; pair++) {
                // A record is 18 bytes: three position words, then three pairs of 4 bytes. Pair 2
                // of record 1 is read at 18 + 6 + 8 = 32 and 34. The literal 18 has to agree with
                // assetCameraRecordSize. A cosine or sine of 1 is stored as 1024.
                const int32_t cosine = s16(c.path, 18 * r + 6 + 4 * pair), sine = s16(c.path, 18 * r + 8 + 4 * pair);
                ASSERT_NEAR(std::hypot(cosine, sine), 1024, 2) << r;
            }
            if (r > 0) fastest = std::max(fastest, length(cameras[r] - cameras[r - 1]));
        }
        EXPECT_LT(fastest, 16.0); // a steady flight, no jumps
        // Positions are whole numbers, so a distance below 1 means that the two records hold the
        // same position.
        EXPECT_LT(length(cameras[1] - cameras[0]), 1.0); // starting from rest
        EXPECT_LT(length(cameras[c.records - 1] - cameras[c.records - 2]), 1.0); // and ending at rest
    }
}

// No camera of a path comes near a wall of the meshes flown with it, and every vertex stays
// within the reach of the renderer's 32-bit arithmetic (8,191 units from the camera).
TEST(WorldPaths, CamerasKeepClearOfEveryWall)
{
    struct Case {
        Bytes path;
        uint32_t mesh;
    };
    // Path B is checked twice, against meshes 2 and 4, because both are flown along it; a change
    // to that path has to suit both walls.
    for (const Case& c : {Case{generateCameraPathA(), 1}, Case{generateCameraPathB(), 2}, Case{generateCameraPathB(), 4}}) {
        SCOPED_TRACE(c.mesh);
        const Mesh mesh = readMesh(generateWorldMesh(c.mesh));
        const std::vector<Point> cameras = cameraPositions(c.path);
        double nearest = 1e300, farthest = 0;
        for (size_t r = 0; r < cameras.size(); r++) {
            // The skip looks at corner a alone. It cannot hide a wall closer than the 150 units
            // demanded below as long as no edge from a is longer than 1200 - 150 = 1050 units.
            for (const Triangle& t : mesh.faces) {
                // Only faces that could be near: a cheap bound first.
                if (length(t.a - cameras[r]) > 1200) continue;
                nearest = std::min(nearest, distanceToTriangle(cameras[r], t));
            }
            for (const Point& v : mesh.vertices) farthest = std::max(farthest, length(v - cameras[r]));
        }
        // nearest keeps its huge starting value when no face passes the bound, which counts as
        // clear.
        EXPECT_GT(nearest, 150.0);
        EXPECT_LT(farthest, 8000.0);
    }
}

TEST(WorldSurfaces, TexturesTablesAndCurvesFallOffSmoothly)
{
    for (uint32_t n = 1; n <= 3; n++) {
        SCOPED_TRACE(n);
        const Bytes t = generateWorldTexture(n);
        ASSERT_EQ(t.size(), assetTextureSize);
        // A texel picks one of the 32 entries in a colour table row, so 31 is the highest it may
        // be. The palette behind the texels holds 6-bit levels, hence 63.
        EXPECT_LE(*std::max_element(t.begin(), t.begin() + assetTexelsSize), 31);
        EXPECT_LE(*std::max_element(t.begin() + assetTexelsSize, t.end()), 63);
        const uint8_t* palette = t.data() + assetTexelsSize;
        // Entry 0 is what shows where no wall is drawn. For the tunnels its summed levels must lie
        // between those of entry 1 and entry 64.
        const int background = palette[0] + palette[1] + palette[2];
        if (n == 3) {
            EXPECT_EQ(background, 0) << "the lantern spins in front of black";
        } else { // the tunnel's far end: a dim colour of the ramp's dark end, not a black hole
            EXPECT_GT(background, 0);
            EXPECT_LT(background, palette[64 * 3] + palette[64 * 3 + 1] + palette[64 * 3 + 2]);
            EXPECT_GT(background, palette[3] + palette[4] + palette[5]);
        }
        const Bytes table = generateWorldColourTable(n);
        ASSERT_EQ(table.size(), assetColourTableSize);
        for (uint32_t row = 0; row < 256; row++)
            for (uint32_t texel = 0; texel < 32; texel++) {
                // Rows are light levels and columns are texels: row 2, texel 5 is at 2 * 32 + 5 =
                // 69. Along a row, a higher texel must not give a lower entry.
                if (texel > 0) {
                    ASSERT_GE(table[row * 32 + texel], table[row * 32 + texel - 1]);
                }
                // More light never darkens, and one row more never jumps more than two entries.
                if (row > 0) {
                    ASSERT_GE(table[row * 32 + texel], table[(row - 1) * 32 + texel]);
                    ASSERT_LE(table[row * 32 + texel] - table[(row - 1) * 32 + texel], 2);
                }
            }
    }
    // Chained as for darkestRow below, light first and then shade, one step of input moves at most
    // 4 * 2 = 8 rows, and so at most 16 palette entries by the limit above.
    const Bytes light = generateLightCurve(), shade = generateShadeCurve();
    for (uint32_t i = 1; i < 256; i++) {
        EXPECT_GE(light[i], light[i - 1]);
        EXPECT_LE(light[i] - light[i - 1], 4);
        EXPECT_GE(shade[i], shade[i - 1]);
        EXPECT_LE(shade[i] - shade[i - 1], 2);
    }
    EXPECT_GT(light[0], 0) << "walls turned from the light stay faintly visible";
}

// Each band of texel values is one material: the atlas's surfaces keep to their band and use
// enough of it for smooth shading, and the colour tables send each band to its own ramp.
TEST(WorldSurfaces, AtlasSurfacesKeepToTheirMaterial)
{
    struct Case {
        const char* name;
        AtlasRegion region;
        uint32_t first, levels, atLeast; // the band, and how many of its values the surface uses
    };
    const Bytes atlas = generateWorldTexture(3);
    for (const Case& c : {Case{"brass", atlasBrass, atlasMetalFirst, atlasMetalLevels, 12},
                          Case{"glass", atlasGlass, atlasGlassFirst, atlasGlassLevels, 9},
                          Case{"steel", atlasSteel, atlasMetalFirst, atlasMetalLevels, 12},
                          Case{"lit plate", atlasLitPlate, atlasGlassFirst, atlasGlassLevels, 9},
                          Case{"flame", atlasFlame, atlasFlameFirst, atlasFlameLevels, 6}}) {
        SCOPED_TRACE(c.name);
        // One flag per texel value, so repeats count once. The two asserts before the flag is set
        // also keep the index inside the band.
        std::vector<bool> used(32, false);
        for (uint32_t v = c.region.v0; v <= c.region.v1; v++)
            for (uint32_t u = c.region.u0; u <= c.region.u1; u++) {
                const uint8_t texel = atlas[v * 256 + u];
                ASSERT_GE(texel, c.first) << u << "," << v;
                ASSERT_LT(texel, c.first + c.levels) << u << "," << v;
                used[texel] = true;
            }
        EXPECT_GE(uint32_t(std::count(used.begin(), used.end(), true)), c.atLeast);
    }
}

TEST(WorldSurfaces, MaterialsLightUpInTheirOwnColours)
{
    struct Band {
        uint32_t firstTexel, lastTexel, lowestEntry, highestEntry;
    };
    struct Case {
        uint32_t table;
        Band metal, glow, flame;
    };
    // The row that the weakest light ends up in, through both curves. Rows below it are left
    // unchecked, so a table may hold anything there.
    const uint32_t darkestRow = generateShadeCurve()[generateLightCurve()[0]];
    const uint32_t metalLast = atlasGlassFirst - 1, glowLast = atlasFlameFirst - 1;
    // Each band gives its texels and then its palette entries, both ends included. Entry 0 belongs
    // to no band, as it is the background. The lantern's table splits metal from glow at 160
    // instead of 128.
    for (const Case& c : {Case{2, {0, metalLast, 1, 127}, {atlasGlassFirst, glowLast, 128, 223}, {atlasFlameFirst, 31, 224, 255}},
                          Case{3, {0, metalLast, 1, 159}, {atlasGlassFirst, glowLast, 160, 223}, {atlasFlameFirst, 31, 224, 255}}}) {
        SCOPED_TRACE(c.table);
        const Bytes table = generateWorldColourTable(c.table);
        for (uint32_t row = darkestRow; row < 256; row++)
            for (const Band& band : {c.metal, c.glow, c.flame})
                for (uint32_t texel = band.firstTexel; texel <= band.lastTexel; texel++) {
                    ASSERT_GE(table[row * 32 + texel], band.lowestEntry) << row << " " << texel;
                    ASSERT_LE(table[row * 32 + texel], band.highestEntry) << row << " " << texel;
                }
        // Lantern light and flame glow in shadow; metal falls off towards black.
        EXPECT_GE(table[darkestRow * 32 + c.glow.lastTexel], c.glow.lowestEntry + (c.glow.highestEntry - c.glow.lowestEntry) / 3);
        EXPECT_GE(table[darkestRow * 32 + c.flame.firstTexel], 232);
        // Metal starts at entry 1 in both tables, so its darkest texel may reach entry 9 at most.
        EXPECT_LE(table[darkestRow * 32 + c.metal.firstTexel], c.metal.lowestEntry + 8);

        // Flame is warm and bright; the flights' lantern light is warm, the lantern's glass cool.
        const Bytes texture = generateWorldTexture(c.table);
        const uint8_t* palette = texture.data() + assetTexelsSize;
        auto colour = [&](uint32_t entry) { return palette + 3 * entry; };
        const uint8_t* flame = colour(240);
        EXPECT_GT(flame[0], 55);
        EXPECT_GT(flame[0], flame[2] + 20);
        // The middle of the glow ramp: entry 175 for table 2 and 191 for table 3.
        const uint8_t* glow = colour((c.glow.lowestEntry + c.glow.highestEntry) / 2);
        if (c.table == 2) {
            EXPECT_GT(glow[0], glow[2] + 15) << "lantern light is amber";
        } else {
            EXPECT_GT(glow[2], glow[0]) << "glass is cool";
        }
    }
}

TEST(WorldContent, TwoBuildsGiveTheSameBytes)
{
    // Both results come from the same run, so this catches a generator that carries state, such as
    // a random sequence, from one call to the next.
    for (uint32_t n = 1; n <= 4; n++) EXPECT_EQ(generateWorldMesh(n), generateWorldMesh(n)) << n;
    for (uint32_t n = 1; n <= 3; n++) {
        EXPECT_EQ(generateWorldTexture(n), generateWorldTexture(n)) << n;
        EXPECT_EQ(generateWorldColourTable(n), generateWorldColourTable(n)) << n;
    }
    EXPECT_EQ(generateCameraPathA(), generateCameraPathA());
    EXPECT_EQ(generateCameraPathB(), generateCameraPathB());
}

// The real content in the store, as the timeline sets up each scene.
class WorldFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const ManifestItem& item : assetManifest()) {
            // Only the items from the first texture up to the ball object are generated; the rest
            // of the store is left as it is.
            if (item.offset < assetTextureOffsets[1] || item.offset >= assetBallObjectOffset) continue;
            const Bytes content = item.generate();
            std::memcpy(assetStore + item.offset, content.data(), content.size());
        }
        // The engine's state is global, so it is reset here to keep one test's frames from
        // affecting the next.
        engineParameterBlock = EngineParameterBlock{};
        engineScratch = EngineScratch{};
    }

    // The share of the picture drawn with palette entries first to last.
    static double share(uint32_t first, uint32_t last)
    {
        // Row 0 is left out of the count, which leaves 199 rows or 63,680 pixels. A share of 0.03
        // is thus about 1,910 pixels.
        const uint32_t in = uint32_t(std::count_if(backBuffer + 320, backBuffer + 200 * 320,
                                                   [&](uint8_t p) { return p >= first && p <= last; }));
        return in / (199.0 * 320);
    }

    static double coverage()
    {
        const uint32_t lit = uint32_t(std::count_if(backBuffer + 320, backBuffer + 200 * 320, [](uint8_t p) { return p != 0; }));
        return lit / (199.0 * 320);
    }
};

TEST_F(WorldFrames, FlightsAlwaysLookAtWalls)
{
    struct Case {
        uint32_t mesh, table;
        SceneCameraPath path;
        uint32_t records; // as far as the scene gets, with room to spare
    };
    for (const Case& c : {Case{1, 1, sceneCameraPathA, 3023}, Case{2, 2, sceneCameraPathB, 2600}, Case{4, 2, sceneCameraPathB, 3600}}) {
        SCOPED_TRACE(c.mesh);
        ASSERT_TRUE(loadMesh(c.mesh));
        loadColourTable(c.table);
        selectCameraPath(c.path);
        double worst = 1;
        uint32_t worstRecord = 0;
        // record only counts along for the message. The renderer gets the step of 20 and no
        // position, so frames must be drawn in order from the path's start.
        for (uint32_t record = 0; record < c.records; record += 20) {
            // Without clearing, pixels left from the previous frame would count as covered and
            // hide a gap.
            clear3DRows();
            renderPathFrame(20, true);
            if (coverage() < worst) {
                worst = coverage();
                worstRecord = record;
            }
        }
        EXPECT_GT(worst, 0.97) << "record " << worstRecord;
    }
}

TEST_F(WorldFrames, LanternStaysWholeOnScreenAsItSpins)
{
    ASSERT_TRUE(loadMesh(3));
    loadColourTable(3);
    sceneParameters.objectAngleB = 256;
    for (uint32_t frame = 0; frame < 256; frame++) {
        clear3DRows();
        renderObjectFrame(2);
        // Checking the corners is enough: a face in front of the camera projects inside the
        // outline of its projected corners.
        for (uint32_t v = 0; v < sceneVariables.vertexCount; v++) {
            const ProjectedVertex& p = sceneBuffers.projected[v];
            ASSERT_TRUE(p.screenX >= 8 && p.screenX <= 312 && p.screenY >= 4 && p.screenY <= 196)
                << "vertex " << v << " at " << p.screenX << "," << p.screenY;
        }
        ASSERT_GT(coverage(), 0.08); // a slim lantern, about 70 x 150 pixels
        // Brass, the glass lit from inside, and the flame in it, from every side.
        EXPECT_GT(share(1, 159), 0.03) << frame;
        // These ranges are the metal, glow and flame bands of colour table 3, so they must change
        // together with its ramps.
        EXPECT_GT(share(160, 223), 0.015) << frame;
        EXPECT_GT(share(224, 255), 0.003) << frame;
    }
}

// The metal flights go somewhere: pools of lantern light against the cold steel, and more of
// it towards the end. Frames as the scenes reach them (the second flight one record per 10 ms
// for 17 s, the fourth one per 14 ms for 35 s), a second apart.
TEST_F(WorldFrames, MetalFlightsPassThroughLanternLight)
{
    struct Case {
        uint32_t mesh, records, step;
    };
    for (const Case& c : {Case{2, 1700, 100}, Case{4, 2500, 72}}) {
        SCOPED_TRACE(c.mesh);
        ASSERT_TRUE(loadMesh(c.mesh));
        loadColourTable(2);
        selectCameraPath(sceneCameraPathB);
        std::vector<double> warm;
        for (uint32_t record = 0; record < c.records; record += c.step) {
            clear3DRows();
            renderPathFrame(c.step, true);
            // Entries 128 to 255 are the glow and flame bands of colour table 2 taken together.
            warm.push_back(share(128, 255));
        }
        // The flights give 17 and 35 frames, so a quarter is 4 and 8 frames. With fewer than 4
        // frames it would be 0 and the averages would divide by zero.
        const size_t quarter = warm.size() / 4;
        // The start value must be 0.0, not 0: accumulate sums in its type, and an int would cut
        // each share down to a whole number.
        const double all = std::accumulate(warm.begin(), warm.end(), 0.0) / warm.size();
        const double first = std::accumulate(warm.begin(), warm.begin() + quarter, 0.0) / quarter;
        const double last = std::accumulate(warm.end() - quarter, warm.end(), 0.0) / quarter;
        EXPECT_GT(*std::max_element(warm.begin(), warm.end()), 0.5) << "a frame in lantern light";
        EXPECT_LT(*std::min_element(warm.begin(), warm.end()), 0.1) << "a frame of cold steel";
        EXPECT_GT(all, 0.25) << "steel is the accent, not the whole flight";
        EXPECT_GT(last, first + 0.2) << "the light builds towards the end";
    }
}

} // namespace
