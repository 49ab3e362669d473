// scene3d_test.cpp -- projection, depth keys and window, sort order, path and object stepping of
// the 3D renderer, on small meshes written into the asset store.
#include "demo/assets/asset_store.h"
#include "demo/frame/demo_control.h"
#include "demo/frame/pacing.h"
#include "demo/scene3d/scene3d.h"
#include "demo/screen/screen.h"
#include "tests/pacing/fake_pacing_host.h"
#include "tools/assetpack/manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Renders tiny meshes with the 3D renderer and checks the numbers it leaves behind: projected
// corners, depth keys, sort order, shades, angles and painted pixels. The fixture first resets
// global engine state and puts known tables, textures and a straight camera path into the asset
// store. A test then encodes a mesh into the store, loads it, renders a path frame or an object
// frame, and reads the shared scene buffers. Tests that rewrite the light curve or the camera path
// rely on the next setup to write them again.
struct TestVertex {
    int16_t x, y, z;
};

struct TestFace {
    uint16_t a, b, c; // vertex numbers
    // Counts from zero while textures count from one: slot 1 draws with texture 2.
    uint8_t slot;
};

void put16(uint8_t*& at, int32_t value)
{
    // Low byte first, and the caller's pointer moves on, so calls in a row fill consecutive
    // fields. Negative values keep their two's complement bits: -2 is stored as FE FF.
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
    at += 2;
}

// Writes a mesh into mesh 1's place in the store and loads it. Normals point at the viewer
// unless given, one per vertex.
void loadTestMesh(const std::vector<TestVertex>& vertices, const std::vector<TestFace>& faces,
                  const std::vector<TestVertex>& normals = {})
{
    // The layout is a 10 byte header, 6 bytes a vertex, one extra vector of 6, 10 bytes a face,
    // then two blocks of 6 bytes a vertex. With three vertices, face 0 starts at 10 + 18 + 6 = 34.
    uint8_t* at = assetStore + assetMeshOffsets[1];
    put16(at, 0);
    put16(at, int32_t(faces.size()));
    // This field holds the byte offset of the last vertex, not a count: three vertices give (3 -
    // 1) * 6 = 12. The faces are described the same way below in steps of 10, so neither list may
    // be empty.
    put16(at, int32_t(vertices.size() - 1) * 6);
    put16(at, 0); // one extra vector
    put16(at, int32_t(faces.size() - 1) * 10);
    for (const TestVertex& v : vertices) put16(at, v.x), put16(at, v.y), put16(at, v.z);
    put16(at, 0), put16(at, 0), put16(at, 0);
    for (const TestFace& f : faces) {
        // Corners are stored as byte offsets into the 6 byte vertices, so vertex 2 is written as
        // 12.
        put16(at, f.a * 6), put16(at, f.b * 6), put16(at, f.c * 6), put16(at, 0);
        *at++ = f.slot;
        *at++ = 0;
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        const TestVertex n = normals.empty() ? TestVertex{0, 0, -256} : normals[i];
        put16(at, n.x), put16(at, n.y), put16(at, n.z);
    }
    for (size_t i = 0; i < vertices.size(); ++i) put16(at, int32_t(i * 40 % 256)), put16(at, int32_t(i * 90 % 256)), put16(at, 0);
    ASSERT_TRUE(loadMesh(1));
}

// A camera at the origin looking along +z, unrotated: camera space equals world space.
void writeStraightPath(uint32_t offset, uint32_t records)
{
    for (uint32_t r = 0; r < records; ++r) {
        uint8_t* at = assetStore + offset + r * assetCameraRecordSize;
        // The record number doubles as the camera's x. Only record 0 stands at the origin, and a
        // test can tell from the picture which record was used.
        put16(at, int32_t(r)), put16(at, 0), put16(at, 0);
        // Three cosine and sine pairs in which 1024 stands for 1.0, so 1024 and 0 mean no turn.
        for (int pair = 0; pair < 3; ++pair) put16(at, 1024), put16(at, 0);
    }
}

uint32_t paintedPixels()
{
    // Counts rows 1 to 200, the ones presenting clears; row 0 is left out because it keeps its old
    // contents.
    return uint32_t(std::count_if(backBuffer + 320, backBuffer + 320 * 201, [](uint8_t p) { return p != 0; }));
}

class Scene3d : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakeHost.reset();
        setFlag(demoControl.quitRequested, 0);
        setFlag(demoControl.paused, 0);
        demoControl.recordingMode = 0;
        engineParameterBlock = EngineParameterBlock{};
        engineScratch = EngineScratch{};
        engineWorkBuffers = EngineWorkBuffers{};
        resetVgaFrame();
        beginFramePacing();
        const Bytes sine = generateSineTable(), cosine = generateCosineTable();
        std::memcpy(assetStore + assetSineOffset, sine.data(), sine.size());
        std::memcpy(assetStore + assetCosineOffset, cosine.data(), cosine.size());
        // Textures 1, 2 and 3 of one texel value each; colour table: entry = 10 + texel; every
        // shade on row 0.
        for (uint32_t t = 1; t <= 3; ++t) std::memset(assetStore + assetTextureOffsets[t], int(t), assetTexelsSize);
        // The entries run from 10 to 41 and so never produce 0, which lets a painted pixel be told
        // from the cleared buffer. Texture 2 paints 12.
        for (uint32_t i = 0; i < assetColourTableSize; ++i) assetStore[assetColourTableOffsets[1] + i] = uint8_t(10 + i % 32);
        // A flat curve gives the same shade whatever the normals are. Tests that check shading
        // replace it with one that returns its own index.
        std::memset(assetStore + assetLightCurveOffset, 0, assetCurveSize);
        std::memset(assetStore + assetShadeCurveOffset, 0, assetCurveSize);
        loadColourTable(1);
        writeStraightPath(assetCameraPathAOffset, assetCameraPathARecords);
        selectCameraPath(sceneCameraPathA);
        std::memset(backBuffer, 0, sizeof backBuffer);
    }
};

TEST_F(Scene3d, InitialParametersAreTheProductionsLight)
{
    // Later tests write these values out as literals, the light in their facing sums and 850 as
    // the object's distance, so a changed default breaks them too.
    EXPECT_EQ(sceneParameters.lightVector[0], 128);
    EXPECT_EQ(sceneParameters.lightVector[1], 128);
    EXPECT_EQ(sceneParameters.lightVector[2], -180);
    EXPECT_EQ(sceneParameters.viewerDistance, 850);
}

TEST_F(Scene3d, VertexAtOrBehindTheCameraIsProjectedWithDepth60AndKeysItsTrueDepth)
{
    struct Case {
        int16_t z;
        int16_t screenX, screenY;
    };
    // x = 30, y = 12: column 30 x 256 / 60 + 160 = 288; row (12 x 256 / 60) x 5 / 6 + 100 = 142.
    for (const Case& c : {Case{0, 288, 142}, Case{-40, 288, 142}, Case{60, 288, 142}, Case{120, 224, 120}}) {
        SCOPED_TRACE(c.z);
        loadTestMesh({{30, 12, c.z}, {30, 12, 500}, {31, 12, 500}}, {{0, 1, 2, 0}});
        // Selecting the path again puts the camera back at record 0. Without it, the step taken by
        // the previous case would leave the camera at x = 1 and shift the expected columns.
        selectCameraPath(sceneCameraPathA);
        renderPathFrame(1, false);
        // At depth 120 the minimum of 60 no longer matters: 30 x 256 / 120 + 160 = 224, while 12 x
        // 256 / 120 truncates to 25 and 25 x 5 / 6 to 20, giving row 120.
        EXPECT_EQ(sceneBuffers.projected[0].screenX, c.screenX);
        EXPECT_EQ(sceneBuffers.projected[0].screenY, c.screenY);
        EXPECT_EQ(sceneBuffers.projected[0].depth, c.z);
        ASSERT_EQ(sceneVariables.visibleCount, 1u);
        // The key is 32000 plus the three corner depths, unclamped: z = -40 gives 32000 + 500 +
        // 500 - 40 = 32960.
        EXPECT_EQ(sceneBuffers.visible[0].key, uint16_t(32000 + 1000 + c.z));
    }
}

TEST_F(Scene3d, DepthWindowDrawsKey32060AndSkipsDepthSum59)
{
    struct Case {
        int16_t lastDepth;
        bool pathFrame;
        bool drawn;
    };
    // On a path frame the corner sum 20 + 20 + 20 = 60 is painted and 20 + 20 + 19 = 59 is not.
    // The object frame paints that same 59, so it does not apply this limit.
    for (const Case& c : {Case{20, true, true}, Case{19, true, false}, Case{19, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.lastDepth << (c.pathFrame ? " path" : " object"));
        // Seen from the front: screen corners (118, 65), (160, 135), (202, 65).
        loadTestMesh({{-10, -10, 20}, {0, 10, 20}, {10, -10, c.lastDepth}}, {{0, 1, 2, 0}});
        // The previous case may have painted, and the pixel count below must see this case alone.
        std::memset(backBuffer, 0, sizeof backBuffer);
        if (c.pathFrame) {
            selectCameraPath(sceneCameraPathA);
            renderPathFrame(1, true);
        } else {
            sceneParameters.objectAngleA = 0;
            sceneParameters.viewerDistance = 0; // as near as the path frame's camera
            renderObjectFrame(0);
        }
        // The face is listed even when it is not painted: the limit acts while drawing, not while
        // visible faces are gathered.
        ASSERT_EQ(sceneVariables.visibleCount, 1u);
        EXPECT_EQ(sceneBuffers.visible[0].key, 32000 + 20 + 20 + c.lastDepth);
        EXPECT_EQ(paintedPixels() > 0, c.drawn);
    }
}

TEST_F(Scene3d, EqualKeysDrawTheLowerFaceNumberOnTop)
{
    // Faces 0 and 1 cover the same triangle at the same depth with textures 2 and 1.
    loadTestMesh({{-50, -50, 200}, {0, 50, 200}, {50, -50, 200}}, {{0, 1, 2, 1}, {0, 1, 2, 0}, {0, 1, 2, 2}});
    renderPathFrame(1, true);
    ASSERT_EQ(sceneVariables.visibleCount, 3u);
    // All three faces have the key 32000 + 600, so the face number decides their order. The list
    // is drawn from its end towards its start, which puts entry 0 on top.
    EXPECT_EQ(sceneBuffers.visible[0].face, 0);
    EXPECT_EQ(sceneBuffers.visible[2].face, 2);
    EXPECT_EQ(backBuffer[90 * 320 + 160], 10 + 2); // face 0's texture 2, drawn last
}

TEST_F(Scene3d, VisibleFacesSortByKeyThenFaceNumber)
{
    // A fixed seed gives the same mesh on each run, so a failing index can be reproduced.
    std::mt19937 random(5);
    std::vector<TestVertex> vertices;
    for (int i = 0; i < 600; ++i)
        vertices.push_back({int16_t(int(random() % 1200) - 600), int16_t(int(random() % 1200) - 600),
                            int16_t(int(random() % 600) - 300)});
    std::vector<TestFace> faces;
    for (int f = 0; f < 3000; ++f)
        faces.push_back({uint16_t(random() % 600), uint16_t(random() % 600), uint16_t(random() % 600),
                         uint8_t(random() % 5)});
    loadTestMesh(vertices, faces);
    renderObjectFrame(1);
    const uint32_t count = sceneVariables.visibleCount;
    // More than 1000 listed faces make repeated keys likely, which the tie rule needs; fewer than
    // 3000 show that some faces were left out.
    ASSERT_GT(count, 1000u);
    ASSERT_LT(count, 3000u);
    for (uint32_t i = 1; i < count; ++i) {
        const VisibleFace& before = sceneBuffers.visible[i - 1];
        const VisibleFace& after = sceneBuffers.visible[i];
        ASSERT_TRUE(before.key < after.key || (before.key == after.key && before.face < after.face)) << i;
    }
    // The order check alone would accept one face listed twice under different keys. Marking face
    // numbers and counting the marks rules that out.
    std::vector<bool> listed(faces.size());
    for (uint32_t i = 0; i < count; ++i) listed[sceneBuffers.visible[i].face] = true;
    EXPECT_EQ(uint32_t(std::count(listed.begin(), listed.end(), true)), count); // each face once
}

TEST_F(Scene3d, PathPastItsEndHoldsItsLastRecord)
{
    // The camera's x is its record number; a vertex at x = 0 shows where the camera was.
    loadTestMesh({{0, 0, 256}, {0, 10, 256}, {10, 0, 256}}, {{0, 1, 2, 0}});
    auto cameraX = [] { return (160 - sceneBuffers.projected[0].screenX); }; // x 256 / 256
    renderPathFrame(3000, true);
    EXPECT_EQ(cameraX(), 0); // the first frame uses record 0
    // A call's step count takes effect after its frame is drawn, so the 3000 passed above shows
    // here and this 100 shows in the next frame.
    renderPathFrame(100, true);
    EXPECT_EQ(cameraX(), 3000);
    renderPathFrame(1, true);
    // 3000 + 100 = 3100 lies past the last record, so the camera stays at 3022.
    EXPECT_EQ(cameraX(), 3022);
    // The largest step must not wrap: in 32 bits, 3022 + 4294967295 would come to 3021. The record
    // read after this frame must still be 3022.
    renderPathFrame(0xFFFFFFFFu, true);
    EXPECT_EQ(cameraX(), 3022);
    EXPECT_EQ(sceneVariables.pathRecord, assetCameraPathAOffset + 3022 * assetCameraRecordSize);
}

TEST_F(Scene3d, ThreeSpinningStepsTurnTheObjectBySixUnits)
{
    loadTestMesh({{2000, 0, 0}, {0, 10, 0}, {10, 0, 0}}, {{0, 1, 2, 0}});
    struct Case {
        uint16_t startAngle, endAngle;
    };
    // Each step adds 2 and the angle wraps at 1024: 1022 + 6 = 1028 becomes 4, and 1025 + 6 = 1031
    // becomes 7.
    for (const Case& c : {Case{0, 6}, Case{1022, 4}, Case{1025, 7}}) {
        sceneParameters.objectAngleA = c.startAngle;
        renderObjectFrame(3);
        EXPECT_EQ(sceneParameters.objectAngleA, c.endAngle);
        // (2000, 0, 0) turned by the end angle about the z axis, seen from 850.
        const int32_t sine = int16_t(assetStore[assetSineOffset + 2 * c.endAngle] |
                                     assetStore[assetSineOffset + 2 * c.endAngle + 1] << 8);
        const int32_t cosine = int16_t(assetStore[assetCosineOffset + 2 * c.endAngle] |
                                       assetStore[assetCosineOffset + 2 * c.endAngle + 1] << 8);
        // Sine entries use 256 for 1.0, and each integer division truncates in turn, so the order
        // of the operations matters. An entry of 9 gives 2000 x 9 >> 8 = 70, then 70 x 256 / 850 =
        // 21, 21 x 5 / 6 = 17 and row 117.
        const int32_t t = (2000 * sine) >> 8;
        EXPECT_EQ(sceneBuffers.projected[0].screenY, (t * 256 / 850) * 5 / 6 + 100);
        EXPECT_EQ(sceneBuffers.projected[0].screenX, 2000 * cosine / 850 + 160);
    }
    EXPECT_NE(sceneBuffers.projected[0].screenY, 100); // the turn is visible in the picture
}

// The transforms worked out in double precision from the angles themselves: rotations by exact
// sines and cosines, the perspective and the 5/6 row correction without truncation.
constexpr double kTurn = 2 * M_PI / 1024; // angles are in 1/1024 of a turn

struct Vector3 {
    double x, y, z;
};

// About the z axis by A, then about the x axis by B: the object's turn and the light's.
Vector3 turnByAngles(Vector3 v, uint32_t a, uint32_t b)
{
    // A quarter turn is 256 units: A = 256 takes (1, 0, 0) to (0, 1, 0), and B = 256 then takes
    // that to (0, 0, -1).
    const double ca = std::cos(a * kTurn), sa = std::sin(a * kTurn);
    const double cb = std::cos(b * kTurn), sb = std::sin(b * kTurn);
    const double t = v.y * ca + v.x * sa;
    return {v.x * ca - v.y * sa, v.z * sb + t * cb, v.z * cb - t * sb};
}

// Into camera space: three rotations by the camera's angles.
Vector3 intoCamera(Vector3 v, const uint32_t angles[3])
{
    const double c1 = std::cos(angles[0] * kTurn), s1 = std::sin(angles[0] * kTurn);
    const double c2 = std::cos(angles[1] * kTurn), s2 = std::sin(angles[1] * kTurn);
    const double c3 = std::cos(angles[2] * kTurn), s3 = std::sin(angles[2] * kTurn);
    const double a = v.x * c1 + v.y * s1, b = v.y * c1 - v.x * s1;
    // Depth is final after the second turn; the third one only rolls the picture about the viewing
    // axis.
    const double p = a * c2 - v.z * s2, depth = a * s2 + v.z * c2;
    return {p * c3 + b * s3, b * c3 - p * s3, depth};
}

struct TurnCase {
    const char* name;
    bool pathFrame;
    int16_t camera[3];     // path frames: the camera's place
    uint32_t cameraAngles[3];
    uint16_t objectAngleA, objectAngleB; // object frames
    uint16_t lightAngleA, lightAngleB;
};

TEST_F(Scene3d, TurnedCamerasObjectsAndLightsMatchTheirGeometry)
{
    // With this curve a shade equals its clamped facing value, so it can be compared directly with
    // the computed product.
    for (uint32_t i = 0; i < 256; ++i) assetStore[assetLightCurveOffset + i] = uint8_t(i);
    const std::vector<TestVertex> vertices = {{-100, -50, 200}, {120, 80, 260}, {30, -140, 320}, {0, 0, 400}, {-60, 90, 150}};
    const std::vector<TestVertex> normals = {{0, 0, -256}, {181, 0, -181}, {0, -181, 181}, {148, 148, -148}, {-200, 100, 120}};
    const TurnCase cases[] = {
        {"camera turned three ways", true, {10, -20, -300}, {100, 60, 30}, 0, 0, 0, 0},
        {"camera turned back, light turned", true, {-40, 30, -250}, {960, 170, 900}, 0, 0, 300, 128},
        {"object on its side, as the spinning scene", false, {}, {}, 0, 256, 0, 0},
        {"object turned both ways, light turned", false, {}, {}, 100, 256, 170, 700},
        {"object and light at odd angles", false, {}, {}, 37, 900, 513, 77},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        loadTestMesh(vertices, {{0, 1, 2, 0}, {2, 3, 4, 1}}, normals);
        sceneParameters.lightAngleA = c.lightAngleA;
        sceneParameters.lightAngleB = c.lightAngleB;
        if (c.pathFrame) {
            // Record 0 is overwritten because the first frame after selecting a path reads that
            // one.
            uint8_t* at = assetStore + assetCameraPathAOffset;
            put16(at, c.camera[0]), put16(at, c.camera[1]), put16(at, c.camera[2]);
            for (uint32_t angle : c.cameraAngles)
                put16(at, int32_t(std::lround(1024 * std::cos(angle * kTurn)))),
                    put16(at, int32_t(std::lround(1024 * std::sin(angle * kTurn))));
            selectCameraPath(sceneCameraPathA);
            renderPathFrame(1, false);
        } else {
            sceneParameters.objectAngleA = c.objectAngleA;
            sceneParameters.objectAngleB = c.objectAngleB;
            renderObjectFrame(0);
        }
        // The light turns by its own angles only; a camera or object turn reaches the shade
        // through the normals.
        const Vector3 light = turnByAngles({128, 128, -180}, c.lightAngleA, c.lightAngleB);
        for (size_t v = 0; v < vertices.size(); ++v) {
            SCOPED_TRACE(testing::Message() << "vertex " << v);
            const Vector3 world{double(vertices[v].x), double(vertices[v].y), double(vertices[v].z)};
            const Vector3 normal{double(normals[v].x), double(normals[v].y), double(normals[v].z)};
            Vector3 seen, turnedNormal;
            double distance;
            if (c.pathFrame) {
                seen = intoCamera({world.x - c.camera[0], world.y - c.camera[1], world.z - c.camera[2]}, c.cameraAngles);
                // A normal is a direction, so the camera's place is not subtracted from it.
                turnedNormal = intoCamera(normal, c.cameraAngles);
                // Path frames divide by a depth of at least 60, while object frames add the viewer
                // distance of 850 instead.
                distance = std::max(seen.z, 60.0);
            } else {
                seen = turnByAngles(world, c.objectAngleA, c.objectAngleB);
                turnedNormal = turnByAngles(normal, c.objectAngleA, c.objectAngleB);
                distance = seen.z + 850;
            }
            const ProjectedVertex& projected = sceneBuffers.projected[v];
            // The margins here and below absorb the renderer's integer truncation, which the
            // double precision reference does not have.
            EXPECT_NEAR(projected.screenX, seen.x * 256 / distance + 160, 2.0);
            EXPECT_NEAR(projected.screenY, seen.y * 256 / distance * 5 / 6 + 100, 2.0);
            EXPECT_NEAR(projected.depth, seen.z, 2.0);
            EXPECT_NEAR(sceneBuffers.rotatedNormals[v][0], turnedNormal.x, 3.0);
            EXPECT_NEAR(sceneBuffers.rotatedNormals[v][1], turnedNormal.y, 3.0);
            EXPECT_NEAR(sceneBuffers.rotatedNormals[v][2], turnedNormal.z, 3.0);
            const double facing = (turnedNormal.x * light.x + turnedNormal.y * light.y + turnedNormal.z * light.z) / 256 - 1;
            EXPECT_NEAR(sceneBuffers.shades[v], std::clamp(facing, 0.0, 255.0), 4.0);
        }
    }
}

TEST_F(Scene3d, LightCurveShadesVerticesByTheirFacingTheLight)
{
    for (uint32_t i = 0; i < 256; ++i) assetStore[assetLightCurveOffset + i] = uint8_t(i);
    // Normals (0, 0, -256) against the light (128, 128, -180): (-180 x -256) >> 8 = 180, minus 1.
    loadTestMesh({{-10, -10, 200}, {0, 10, 200}, {10, -10, 200}}, {{0, 1, 2, 0}});
    renderPathFrame(1, true);
    EXPECT_EQ(sceneBuffers.shades[0], 179);
    sceneParameters.lightVector[2] = 180; // from behind: clamped to the darkest entry
    renderPathFrame(1, true);
    EXPECT_EQ(sceneBuffers.shades[0], 0);
}

TEST_F(Scene3d, BrokenMeshLoadsEmpty)
{
    loadTestMesh({{-10, -10, 200}, {0, 10, 200}, {10, -10, 200}}, {{0, 1, 2, 0}});
    uint8_t* header = assetStore + assetMeshOffsets[1];
    // The offset skips the header, three vertices, the extra vector and corners A and B, 2 bytes
    // each.
    const uint8_t saved = header[10 + 18 + 6 + 4];   // face 0's corner C
    header[10 + 18 + 6 + 4] = 18;                    // vertex 3 of 3
    EXPECT_FALSE(loadMesh(1));
    EXPECT_EQ(sceneVariables.faceCount, 0u);
    // The corner is repaired first, so that the face count is the only thing wrong in the second
    // load.
    header[10 + 18 + 6 + 4] = saved;
    header[2] = 0xFF; header[3] = 0x7F;              // more faces than the item holds
    EXPECT_FALSE(loadMesh(1));
    // Rendering after a refused load must paint nothing, not the mesh that was loaded before.
    renderPathFrame(1, true);
    EXPECT_EQ(paintedPixels(), 0u);
}

TEST_F(Scene3d, PresentShowsTheFrameThenClearsRowsOneTo200)
{
    std::memset(backBuffer, 9, sizeof backBuffer);
    present3DAndWait();
    // The 9 on screen shows that the buffer was copied before its rows were cleared.
    EXPECT_EQ(vgaFrame.pixels[100 * 320 + 5], 9);
    EXPECT_EQ(backBuffer[5], 9); // row 0 keeps what the previous stage left
    EXPECT_EQ(std::count(backBuffer + 320, backBuffer + 201 * 320, 0), 200 * 320);
}

} // namespace
