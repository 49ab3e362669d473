// world3d_test.cpp -- the generated meshes, paths, textures and tables are valid, the cameras
// keep clear of the walls, and rendered frames of every scene fill the screen.
#include "demo/assets/asset_store.h"
#include "demo/scene3d/scene3d.h"
#include "demo/screen/screen.h"
#include "tools/assetpack/manifest.h"
#include "tools/world3d/world3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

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

Mesh readMesh(const Bytes& m)
{
    Mesh mesh;
    const uint32_t faces = u16(m, 2), vertices = u16(m, 4) / 6 + 1, extras = u16(m, 6) / 6 + 1;
    for (uint32_t v = 0; v < vertices; v++)
        mesh.vertices.push_back({double(s16(m, 10 + 6 * v)), double(s16(m, 12 + 6 * v)), double(s16(m, 14 + 6 * v))});
    const size_t faceStart = 10 + 6 * vertices + 6 * extras;
    for (uint32_t f = 0; f < faces; f++) {
        const size_t at = faceStart + 10 * f;
        const Triangle t = {mesh.vertices[u16(m, at) / 6], mesh.vertices[u16(m, at + 2) / 6],
                            mesh.vertices[u16(m, at + 4) / 6]};
        if (length(cross(t.b - t.a, t.c - t.a)) > 0) mesh.faces.push_back(t);
    }
    return mesh;
}

// Distance from p to the triangle (the closest of its plane inside, its edges and corners).
double distanceToTriangle(Point p, const Triangle& t)
{
    const Point n = cross(t.b - t.a, t.c - t.a);
    const double area = length(n);
    const Point corners[3] = {t.a, t.b, t.c};
    bool inside = true;
    for (int i = 0; i < 3; i++)
        inside = inside && dot(cross(corners[(i + 1) % 3] - corners[i], p - corners[i]), n) >= 0;
    if (inside) return std::fabs(dot(p - t.a, n)) / area;
    double best = 1e300;
    for (int i = 0; i < 3; i++) {
        const Point e = corners[(i + 1) % 3] - corners[i];
        const double along = std::clamp(dot(p - corners[i], e) / dot(e, e), 0.0, 1.0);
        const Point closest = {corners[i].x + e.x * along, corners[i].y + e.y * along, corners[i].z + e.z * along};
        best = std::min(best, length(p - closest));
    }
    return best;
}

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
        ASSERT_EQ(m.size(), assetMeshSizes[number]);
        const uint32_t faces = u16(m, 2), vertices = u16(m, 4) / 6 + 1, extras = u16(m, 6) / 6 + 1;
        ASSERT_EQ(u16(m, 8), (faces - 1) * 10);
        ASSERT_EQ(10 + 18 * vertices + 6 * extras + 10 * faces, m.size());
        EXPECT_LE(vertices, 2500u);
        EXPECT_LE(extras, 3500u);
        EXPECT_LE(faces, 3500u);
        const size_t normalStart = 10 + 6 * vertices + 6 * extras + 10 * faces;
        for (uint32_t v = 0; v < vertices; v++) {
            const double n = std::hypot(s16(m, normalStart + 6 * v), s16(m, normalStart + 6 * v + 2),
                                        s16(m, normalStart + 6 * v + 4));
            ASSERT_NEAR(n, 255, 1.5) << "normal of vertex " << v;
            ASSERT_LE(u16(m, normalStart + 6 * vertices + 6 * v), 255u);
            ASSERT_LE(u16(m, normalStart + 6 * vertices + 6 * v + 2), 255u);
        }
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
                const int32_t cosine = s16(c.path, 18 * r + 6 + 4 * pair), sine = s16(c.path, 18 * r + 8 + 4 * pair);
                ASSERT_NEAR(std::hypot(cosine, sine), 1024, 2) << r;
            }
            if (r > 0) fastest = std::max(fastest, length(cameras[r] - cameras[r - 1]));
        }
        EXPECT_LT(fastest, 16.0); // a steady flight, no jumps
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
    for (const Case& c : {Case{generateCameraPathA(), 1}, Case{generateCameraPathB(), 2}, Case{generateCameraPathB(), 4}}) {
        SCOPED_TRACE(c.mesh);
        const Mesh mesh = readMesh(generateWorldMesh(c.mesh));
        const std::vector<Point> cameras = cameraPositions(c.path);
        double nearest = 1e300, farthest = 0;
        for (size_t r = 0; r < cameras.size(); r++) {
            for (const Triangle& t : mesh.faces) {
                // Only faces that could be near: a cheap bound first.
                if (length(t.a - cameras[r]) > 1200) continue;
                nearest = std::min(nearest, distanceToTriangle(cameras[r], t));
            }
            for (const Point& v : mesh.vertices) farthest = std::max(farthest, length(v - cameras[r]));
        }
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
        EXPECT_LE(*std::max_element(t.begin(), t.begin() + assetTexelsSize), 31);
        EXPECT_LE(*std::max_element(t.begin() + assetTexelsSize, t.end()), 63);
        const uint8_t* palette = t.data() + assetTexelsSize;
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
    const Bytes light = generateLightCurve(), shade = generateShadeCurve();
    for (uint32_t i = 1; i < 256; i++) {
        EXPECT_GE(light[i], light[i - 1]);
        EXPECT_LE(light[i] - light[i - 1], 4);
        EXPECT_GE(shade[i], shade[i - 1]);
        EXPECT_LE(shade[i] - shade[i - 1], 2);
    }
    EXPECT_GT(light[0], 0) << "walls turned from the light stay faintly visible";
}

TEST(WorldContent, TwoBuildsGiveTheSameBytes)
{
    EXPECT_EQ(generateWorldMesh(1), generateWorldMesh(1));
    EXPECT_EQ(generateCameraPathB(), generateCameraPathB());
    EXPECT_EQ(generateWorldTexture(2), generateWorldTexture(2));
}

// The real content in the store, as the timeline sets up each scene.
class WorldFrames : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const ManifestItem& item : assetManifest()) {
            if (item.offset < assetTextureOffsets[1] || item.offset >= assetBallObjectOffset) continue;
            const Bytes content = item.generate();
            std::memcpy(assetStore + item.offset, content.data(), content.size());
        }
        engineParameterBlock = EngineParameterBlock{};
        engineScratch = EngineScratch{};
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
        for (uint32_t record = 0; record < c.records; record += 20) {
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
        for (uint32_t v = 0; v < sceneVariables.vertexCount; v++) {
            const ProjectedVertex& p = sceneBuffers.projected[v];
            ASSERT_TRUE(p.screenX >= 8 && p.screenX <= 312 && p.screenY >= 4 && p.screenY <= 196)
                << "vertex " << v << " at " << p.screenX << "," << p.screenY;
        }
        ASSERT_GT(coverage(), 0.08); // a slim lantern, about 70 x 150 pixels
    }
}

} // namespace
