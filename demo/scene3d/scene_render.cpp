// scene_render.cpp -- one frame of a 3D stage: transform, light, cull, sort, shade and draw.
#include "demo/scene3d/scene3d.h"

#include <cstring>

#include "demo/assets/asset_store.h"
#include "demo/filler/triangle_filler.h"
#include "demo/filler/wrapping_arithmetic.h"
#include "demo/frame/pacing.h"
#include "demo/screen/screen.h"

namespace {

// Draws the mesh held in sceneBuffers into the back buffer, seen either from a recorded camera or
// as an object turning before a fixed viewer. Both entry points project the vertices and rotate
// the normals with the same angles, then share lightSortAndDraw. From there each stage reads what
// the one before left in sceneBuffers: shades from rotated normals, visible faces from projected
// corners, a depth order, and finally filled triangles. Arithmetic is fixed point throughout, so
// the shift after each product has to match the scale of its factors.
constexpr uint16_t angleMask = 1023; // angles wrap at one turn of 1,024
constexpr int32_t screenCentreX = 160;
constexpr int32_t screenCentreY = 100;

struct CameraRecord {
    int16_t x, y, z;
    int16_t c1, s1, c2, s2, c3, s3; // cosine and sine pairs of the three angles, scaled by 1,024
};
static_assert(sizeof(CameraRecord) == assetCameraRecordSize);

struct LightDirection {
    int32_t x, y, z;
};

// Entries are 16-bit, so angle 1023 sits 2,046 bytes into the table. There is no range check:
// callers pass the angle through reducedAngle first.
int32_t tableValue(uint32_t tableOffset, uint16_t angle)
{
    int16_t value;
    std::memcpy(&value, assetStore + tableOffset + 2 * angle, sizeof value);
    return value;
}

// Writes the wrapped angle back as well as returning it, so the stored parameter stays within 0 to
// 1023; 1030 becomes 6.
uint16_t reducedAngle(uint16_t& angle)
{
    angle &= angleMask;
    return angle;
}

int32_t multiplyAdd(int32_t a, int32_t b, int32_t c, int32_t d) // a b + c d, wrapping
{
    return wrapAdd(wrapMultiply(a, b), wrapMultiply(c, d));
}

int32_t multiplySubtract(int32_t a, int32_t b, int32_t c, int32_t d) // a b - c d, wrapping
{
    return wrapSubtract(wrapMultiply(a, b), wrapMultiply(c, d));
}

// Perspective for the 320 x 200 mode, whose pixels are 6/5 as tall as wide.
int16_t screenRow(int32_t scaledY, int32_t depth)
{
    // scaledY carries a factor of 256, which acts as the focal length. For y = 100 at depth 256,
    // 25600 / 256 = 100, then 100 * 5 / 6 = 83, giving row 183. Dividing by depth before
    // multiplying by 5 keeps the product small.
    return int16_t(wrapAdd(divideTruncating(wrapMultiply(divideTruncating(scaledY, depth), 5), 6), screenCentreY));
}

int16_t screenColumn(int32_t scaledX, int32_t depth)
{
    return int16_t(wrapAdd(divideTruncating(scaledX, depth), screenCentreX));
}

// Three rotations in a row: x with y, then that result with z, then the two screen axes with each
// other. Coordinates get 8 fraction bits up front; each shift by 10 removes the 1,024 of the
// cosines and keeps those bits. The last shift of 18 removes both: with no rotation, dx = 10
// becomes 2560, then 2560 * 1024 >> 18 = 10.
void transformForCamera(const CameraRecord& camera)
{
    for (uint32_t i = 0; i < sceneVariables.vertexCount; ++i) {
        const int16_t* position = sceneBuffers.positions[i];
        const int32_t dx = wrapMultiply(position[0] - camera.x, 256);
        const int32_t dy = wrapMultiply(position[1] - camera.y, 256);
        const int32_t dz = wrapMultiply(position[2] - camera.z, 256);
        const int32_t a = multiplyAdd(dx, camera.c1, dy, camera.s1) >> 10;
        const int32_t b = multiplySubtract(dy, camera.c1, dx, camera.s1) >> 10;
        const int32_t p = multiplySubtract(a, camera.c2, dz, camera.s2) >> 10;
        const int16_t depth = int16_t(multiplyAdd(a, camera.s2, dz, camera.c2) >> 18);
        const int16_t x = int16_t(multiplyAdd(p, camera.c3, b, camera.s3) >> 18);
        const int16_t y = int16_t(multiplySubtract(b, camera.c3, p, camera.s3) >> 18);
        // Vertices at or behind the camera are projected as if just in front of it; their true
        // depth still goes into the face's sort key.
        const int32_t divisor = depth > sceneNearestDepth ? depth : sceneNearestDepth;
        ProjectedVertex& out = sceneBuffers.projected[i];
        out.depth = depth;
        out.screenY = screenRow(wrapMultiply(y, 256), divisor);
        out.screenX = screenColumn(wrapMultiply(x, 256), divisor);
    }
}

// Must apply the same rotations in the same order as transformForCamera, or the shading would not
// follow the geometry. Normals are directions, so the camera position is not subtracted, and
// without the 8 extra fraction bits the last shift is 10 instead of 18.
void rotateNormalsForCamera(const CameraRecord& camera)
{
    for (uint32_t i = 0; i < sceneVariables.vertexCount; ++i) {
        const int16_t* n = sceneBuffers.normals[i];
        const int32_t a = multiplyAdd(n[0], camera.c1, n[1], camera.s1) >> 10;
        const int32_t b = multiplySubtract(n[1], camera.c1, n[0], camera.s1) >> 10;
        const int32_t p = multiplySubtract(a, camera.c2, n[2], camera.s2) >> 10;
        const int32_t r = multiplyAdd(a, camera.s2, n[2], camera.c2) >> 10;
        int16_t* out = sceneBuffers.rotatedNormals[i];
        out[0] = int16_t(multiplyAdd(p, camera.c3, b, camera.s3) >> 10);
        out[1] = int16_t(multiplySubtract(b, camera.c3, p, camera.s3) >> 10);
        out[2] = int16_t(r);
    }
}

// Here the shifts by 8 treat the cosines and sines as scaled by 256, unlike the camera records. nx
// and ny are left unshifted, so they already hold the factor of 256 that the projection expects,
// and the object offsets are added at that scale. With no rotation or offset, x = 50 gives 12800,
// and a divisor of 256 puts it at column 160 + 50 = 210.
void transformObject(int32_t cA, int32_t sA, int32_t cB, int32_t sB)
{
    for (uint32_t i = 0; i < sceneVariables.vertexCount; ++i) {
        const int16_t* position = sceneBuffers.positions[i];
        const int32_t x = position[0], y = position[1], z = position[2];
        const int32_t t = multiplyAdd(y, cA, x, sA) >> 8;
        const int16_t depth = int16_t(multiplySubtract(z, cB, t, sB) >> 8);
        const int32_t ny = wrapAdd(multiplyAdd(z, sB, t, cB), sceneParameters.objectOffsetY);
        const int32_t nx = wrapAdd(multiplySubtract(x, cA, y, sA), sceneParameters.objectOffsetX);
        int32_t divisor = wrapAdd(depth, sceneParameters.viewerDistance);
        // A vertex exactly at the viewer would divide by zero; one unit in front is as far off screen.
        if (divisor == 0) divisor = 1;
        ProjectedVertex& out = sceneBuffers.projected[i];
        // The stored depth leaves out viewerDistance. It is the same for every vertex, so the
        // order of the faces does not depend on it.
        out.depth = depth;
        out.screenY = screenRow(ny, divisor);
        out.screenX = screenColumn(nx, divisor);
    }
}

// The rotation of transformObject without offsets or projection. Every component is shifted back
// by 8 here, so the normals keep their original length.
void rotateObjectNormals(int32_t cA, int32_t sA, int32_t cB, int32_t sB)
{
    for (uint32_t i = 0; i < sceneVariables.vertexCount; ++i) {
        const int16_t* n = sceneBuffers.normals[i];
        const int32_t t = multiplyAdd(n[1], cA, n[0], sA) >> 8;
        int16_t* out = sceneBuffers.rotatedNormals[i];
        out[2] = int16_t(multiplySubtract(n[2], cB, t, sB) >> 8);
        out[1] = int16_t(multiplyAdd(n[2], sB, t, cB) >> 8);
        out[0] = int16_t(multiplySubtract(n[0], cA, n[1], sA) >> 8);
    }
}

// The light turns with its own two angles, independent of the camera or object.
LightDirection rotatedLight()
{
    const uint16_t angleA = reducedAngle(sceneParameters.lightAngleA);
    const uint16_t angleB = reducedAngle(sceneParameters.lightAngleB);
    const int32_t cA = tableValue(assetCosineOffset, angleA), sA = tableValue(assetSineOffset, angleA);
    const int32_t cB = tableValue(assetCosineOffset, angleB), sB = tableValue(assetSineOffset, angleB);
    const int32_t* light = sceneParameters.lightVector;
    // Same turn order as rotateObjectNormals, but the results stay in 32 bits.
    const int32_t t = multiplyAdd(light[1], cA, light[0], sA) >> 8;
    LightDirection turned;
    turned.z = multiplySubtract(light[2], cB, t, sB) >> 8;
    turned.y = multiplyAdd(light[2], sB, t, cB) >> 8;
    turned.x = multiplySubtract(light[0], cA, light[1], sA) >> 8;
    return turned;
}

void shadeVertices(const LightDirection& light)
{
    const uint8_t* lightCurve = assetStore + assetLightCurveOffset;
    for (uint32_t i = 0; i < sceneVariables.vertexCount; ++i) {
        const int16_t* n = sceneBuffers.rotatedNormals[i];
        int32_t intensity = wrapAdd(multiplyAdd(n[0], light.x, n[1], light.y), wrapMultiply(n[2], light.z)) >> 8;
        // Moves 1 to 256 onto the curve's indices 0 to 255: a dot product of 25600 gives 100 and
        // then index 99, and 65536 gives 256 and then 255.
        intensity -= 1;
        if (intensity < 0) intensity = 0;     // faces turned from the light get the curve's darkest
        if (intensity > 255) intensity = 255; // normals slightly over length stay on the curve
        sceneBuffers.shades[i] = lightCurve[intensity];
    }
}

// Faces facing the viewer, last face first, each with its depth key.
void collectVisibleFaces()
{
    uint32_t visible = 0;
    for (uint32_t f = sceneVariables.faceCount; f-- > 0;) {
        const MeshFace& face = sceneBuffers.faces[f];
        const ProjectedVertex& a = sceneBuffers.projected[face.cornerA / 6];
        const ProjectedVertex& b = sceneBuffers.projected[face.cornerB / 6];
        const ProjectedVertex& c = sceneBuffers.projected[face.cornerC / 6];
        // Differences in 16 bits, as the screen coordinates are stored.
        const int32_t cross = multiplySubtract(int16_t(c.screenX - a.screenX), int16_t(b.screenY - a.screenY),
                                               int16_t(b.screenX - a.screenX), int16_t(c.screenY - a.screenY));
        // The sign tells which way the corners run on screen. With a at (0, 0), b at (0, 10) and c
        // at (10, 0) the result is 100 and the face stays; swapping b and c gives -100 and drops
        // it. Zero, an edge-on face, is kept.
        if (cross < 0) continue;
        // The sum of the three depths orders faces as their average would, without a division. The
        // bias lifts negative sums so that they still compare correctly as unsigned keys, as long
        // as the total fits 16 bits.
        const uint16_t key = uint16_t(a.depth + b.depth + c.depth + sceneDepthKeyBias);
        sceneBuffers.visible[visible++] = {key, uint16_t(f)};
    }
    sceneVariables.visibleCount = visible;
}

// Ascending keys by two byte-wide counting passes. The first pass scatters from the last entry
// to the first: the list runs from the highest face number down, so equal keys come out in
// increasing face number, and the second, forward pass keeps that order.
void sortVisibleFaces()
{
    const uint32_t count = sceneVariables.visibleCount;
    if (count < 2) return;
    VisibleFace* list = sceneBuffers.visible;
    VisibleFace* scratch = sceneBuffers.sortScratch;
    uint32_t starts[256];

    std::memset(starts, 0, sizeof starts);
    for (uint32_t i = 0; i < count; ++i) ++starts[list[i].key & 0xFF];
    // Turns the counts into each bucket's first position: counts of 2, 0 and 3 become starts of 0,
    // 2 and 2.
    for (uint32_t bucket = 0, position = 0; bucket < 256; ++bucket) {
        const uint32_t size = starts[bucket];
        starts[bucket] = position;
        position += size;
    }
    for (uint32_t i = count; i-- > 0;) scratch[starts[list[i].key & 0xFF]++] = list[i];

    // The second pass sorts by the high byte and writes back into the original list, so the result
    // ends up where drawVisibleFaces reads it. Keys 0x0201, 0x0102, 0x0101 leave the first pass as
    // 0x0101, 0x0201, 0x0102 and this one as 0x0101, 0x0102, 0x0201.
    std::memset(starts, 0, sizeof starts);
    for (uint32_t i = 0; i < count; ++i) ++starts[scratch[i].key >> 8];
    for (uint32_t bucket = 0, position = 0; bucket < 256; ++bucket) {
        const uint32_t size = starts[bucket];
        starts[bucket] = position;
        position += size;
    }
    for (uint32_t i = 0; i < count; ++i) list[starts[scratch[i].key >> 8]++] = scratch[i];
}

// Both limits are inclusive, as they are in withinRows.
bool withinColumns(int32_t x)
{
    return x >= 0 && x <= fillerRightEdge;
}

bool withinRows(int32_t y)
{
    return y >= fillerTopRow && y <= fillerBottomRow;
}

// Far to near; the cheapest filler variant the corners allow.
void drawVisibleFaces(bool depthWindow)
{
    const uint8_t* shadeCurve = assetStore + assetShadeCurveOffset;
    // The list ascends by depth key, so walking it backwards paints the farthest face first and
    // lets nearer ones cover it.
    for (uint32_t i = sceneVariables.visibleCount; i-- > 0;) {
        const VisibleFace& entry = sceneBuffers.visible[i];
        // Both ends of the window are kept; without depthWindow no face is skipped here.
        if (depthWindow && (entry.key < sceneNearestKey || entry.key > sceneFarthestKey)) continue;
        const MeshFace& face = sceneBuffers.faces[entry.face];
        FillerVertex corners[3];
        bool columnsInside = true, rowsInside = true;
        const uint16_t cornerOffsets[3] = {face.cornerA, face.cornerB, face.cornerC};
        for (uint32_t k = 0; k < 3; ++k) {
            const uint32_t v = cornerOffsets[k] / 6;
            const ProjectedVertex& p = sceneBuffers.projected[v];
            const uint16_t* uv = sceneBuffers.textureCoordinates[v];
            corners[k] = {p.screenX, p.screenY, uv[0], uv[1], sceneBuffers.shades[v]};
            // Testing the corners is enough, since a triangle cannot reach beyond its outermost
            // corners.
            columnsInside = columnsInside && withinColumns(p.screenX);
            rowsInside = rowsInside && withinRows(p.screenY);
        }
        const uint8_t* texels = assetStore + assetTextureOffsets[sceneBuffers.faceTextures[entry.face]];
        // The first flag is set when a corner lies outside in either direction, the second when
        // one lies outside the columns. A face that leaves just through the top or bottom passes
        // true and false; one fully inside passes false twice.
        fillTriangle(corners, texels, sceneBuffers.colourTable, shadeCurve, !(columnsInside && rowsInside),
                     !columnsInside);
    }
}

// Expects projected and rotatedNormals to be filled for the current mesh. The order matters:
// sorting needs the visible count, and drawing needs the shades as well as the sorted list.
void lightSortAndDraw(bool depthWindow)
{
    shadeVertices(rotatedLight());
    collectVisibleFaces();
    sortVisibleFaces();
    drawVisibleFaces(depthWindow);
}

} // namespace

void renderPathFrame(uint32_t steps, bool depthWindow)
{
    // A zero pathLast is taken as no path selected, and the frame is skipped.
    if (sceneVariables.pathLast == 0) return;
    CameraRecord camera;
    std::memcpy(&camera, assetStore + sceneVariables.pathRecord, sizeof camera);
    // The record was copied before this advance, so the frame shows the current position and the
    // steps count towards the next one. The sum is made in 64 bits so that a large step count
    // cannot wrap past the limit; beyond the end the camera holds on the last record.
    const uint64_t next = uint64_t(sceneVariables.pathRecord) + uint64_t(steps) * assetCameraRecordSize;
    sceneVariables.pathRecord = next > sceneVariables.pathLast ? sceneVariables.pathLast : uint32_t(next);

    transformForCamera(camera);
    rotateNormalsForCamera(camera);
    lightSortAndDraw(depthWindow);
}

void renderObjectFrame(uint32_t steps)
{
    // Two units per step make a full turn in 512 steps. The 16-bit wrap does no harm because
    // 65,536 is a whole number of turns. Angle B is wrapped below but not advanced here.
    sceneParameters.objectAngleA = uint16_t(sceneParameters.objectAngleA + 2 * steps);
    const uint16_t angleA = reducedAngle(sceneParameters.objectAngleA);
    const uint16_t angleB = reducedAngle(sceneParameters.objectAngleB);
    const int32_t cA = tableValue(assetCosineOffset, angleA), sA = tableValue(assetSineOffset, angleA);
    const int32_t cB = tableValue(assetCosineOffset, angleB), sB = tableValue(assetSineOffset, angleB);
    transformObject(cA, sA, cB, sB);
    rotateObjectNormals(cA, sA, cB, sB);
    lightSortAndDraw(false);
}

void clear3DRows()
{
    // Starting one row down, this clears rows 1 to 200, guard row included, and leaves row 0 as it
    // is.
    std::memset(backBuffer + kVgaWidth, 0, kVgaPixelBytes);
}

// Clears after the copy to the screen, so the next frame can be drawn straight away. Unlike
// presentAndWait, it does not count steps itself.
void present3DAndWait()
{
    showBackBuffer();
    idleSlice();
    waitRetrace();
    clear3DRows();
}
