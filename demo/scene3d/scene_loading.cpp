// scene_loading.cpp -- meshes, colour tables and camera paths from the asset store into the
// renderer's buffers.
#include "demo/scene3d/scene3d.h"

#include <cstring>
#include <initializer_list>

#include "demo/assets/asset_store.h"

namespace {

// Copies meshes and colour tables from the asset store into the renderer's buffers, and sets the
// record range a camera path runs over. loadMesh zeroes the counts in sceneVariables first and
// fills them in after its last check, so a rejected mesh leaves nothing to draw even if its arrays
// were already copied. Textures are resolved per face at load time, while camera records stay in
// the store for renderPathFrame to read.
constexpr uint32_t meshHeaderBytes = 10;
constexpr uint32_t vectorBytes = 6; // three 16-bit values

uint32_t readU16(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8;
}

void unloadMesh()
{
    sceneVariables.vertexCount = 0;
    sceneVariables.extraVectorCount = 0;
    sceneVariables.faceCount = 0;
}

// Corners are byte offsets into the positions, which the renderer divides by 6 and uses as indices
// without a check of its own. With 100 vertices, 594 passes as vertex 99, while 595 and 600 fail.
// The faces must already be in sceneBuffers.
bool facesAreValid(uint32_t faceCount, uint32_t vertexCount)
{
    const uint32_t positionBytes = vertexCount * vectorBytes;
    for (uint32_t f = 0; f < faceCount; ++f) {
        const MeshFace& face = sceneBuffers.faces[f];
        for (uint32_t corner : {face.cornerA, face.cornerB, face.cornerC})
            if (corner % vectorBytes != 0 || corner >= positionBytes) return false;
        if (face.textureSlot >= sceneTextureSlotCount) return false;
    }
    return true;
}

} // namespace

bool loadMesh(uint32_t mesh)
{
    unloadMesh();
    if (mesh < 1 || mesh > 4) return false;
    const uint8_t* item = assetStore + assetMeshOffsets[mesh];
    const uint32_t itemSize = assetMeshSizes[mesh];
    const uint32_t faceCount = readU16(item + 2);
    const uint32_t lastVertexOffset = readU16(item + 4);
    const uint32_t lastExtraOffset = readU16(item + 6);
    if (lastVertexOffset % vectorBytes != 0 || lastExtraOffset % vectorBytes != 0) return false;
    // The header gives the last element's byte offset, not a count: 594 means 594 / 6 + 1 = 100
    // vertices, and 0 means one.
    const uint32_t vertexCount = lastVertexOffset / vectorBytes + 1;
    const uint32_t extraCount = lastExtraOffset / vectorBytes + 1;
    if (vertexCount > sceneVertexCapacity || extraCount > sceneExtraVectorCapacity || faceCount > sceneFaceCapacity)
        return false;
    // 18 covers three 6-byte arrays per vertex: positions, normals and texture coordinates.
    const uint32_t needed = meshHeaderBytes + 18 * vertexCount + 6 * extraCount + 10 * faceCount;
    if (needed > itemSize) return false;

    const uint8_t* at = item + meshHeaderBytes;
    auto take = [&](void* to, uint32_t bytes) {
        std::memcpy(to, at, bytes);
        at += bytes;
    };
    take(sceneBuffers.positions, vertexCount * vectorBytes);
    take(sceneBuffers.extraVectors, extraCount * vectorBytes);
    take(sceneBuffers.faces, faceCount * sizeof(MeshFace));
    take(sceneBuffers.normals, vertexCount * vectorBytes);
    take(sceneBuffers.textureCoordinates, vertexCount * vectorBytes);
    if (!facesAreValid(faceCount, vertexCount)) return false;
    for (uint32_t f = 0; f < faceCount; ++f)
        sceneBuffers.faceTextures[f] = sceneTextureSlots[sceneBuffers.faces[f].textureSlot];

    sceneVariables.vertexCount = vertexCount;
    sceneVariables.extraVectorCount = extraCount;
    sceneVariables.faceCount = faceCount;
    return true;
}

// A number outside 1 to 3 keeps the table loaded before.
void loadColourTable(uint32_t table)
{
    if (table < 1 || table > 3) return;
    std::memcpy(sceneBuffers.colourTable, assetStore + assetColourTableOffsets[table], sceneColourTableSize);
}

void selectCameraPath(SceneCameraPath path)
{
    const bool isA = path == sceneCameraPathA;
    const uint32_t first = isA ? assetCameraPathAOffset : assetCameraPathBOffset;
    const uint32_t records = isA ? assetCameraPathARecords : assetCameraPathBRecords;
    sceneVariables.pathRecord = first;
    // Offset of the last record itself, not one past it, because renderPathFrame stops there and
    // still reads it.
    sceneVariables.pathLast = first + (records - 1) * assetCameraRecordSize;
}
