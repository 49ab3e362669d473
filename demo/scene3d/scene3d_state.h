// scene3d_state.h -- the 3D renderer's parameters, variables and buffers.
//
// They live in the engine regions (engine_regions.h), so every run starts with the same light,
// object angles and viewer, no mesh loaded and no path selected.
#pragma once

#include <cstdint>

constexpr uint32_t sceneVertexCapacity = 2500;
constexpr uint32_t sceneExtraVectorCapacity = 3500;
constexpr uint32_t sceneFaceCapacity = 3500;
constexpr uint32_t sceneColourTableSize = 8192; // 256 shade rows of 32 palette indices

// Parameters with fixed initial values; angles in 1/1024 of a turn.
struct SceneParameters {
    int32_t lightVector[3] = {128, 128, -180}; // x, y, z, about 256 long
    uint16_t lightAngleA = 0;
    uint16_t lightAngleB = 0;
    uint16_t objectAngleA = 0;
    uint16_t objectAngleB = 0;
    int32_t viewerDistance = 850;  // added to an object vertex's depth before the perspective divide
    int32_t objectOffsetX = 0;     // object screen offset, in 1/256 of a pixel at unit depth
    int32_t objectOffsetY = 0;
};

// Variables, zero at the start of a run.
struct SceneVariables {
    uint32_t vertexCount;
    uint32_t extraVectorCount;
    uint32_t faceCount;
    uint32_t visibleCount;
    uint32_t pathRecord; // store offset of the camera record the next path frame uses
    uint32_t pathLast;   // store offset of the path's last record
};

// A face as the mesh stores it: corners as byte offsets into the position array.
struct MeshFace {
    uint16_t cornerA;
    uint16_t cornerB;
    uint16_t cornerC;
    uint16_t colour;   // kept, not drawn
    uint8_t textureSlot;
    uint8_t unused;
};
static_assert(sizeof(MeshFace) == 10, "faces are copied from the mesh as they are stored");

// A vertex after the transform: screen position and camera-space depth, 16 bits each.
struct ProjectedVertex {
    int16_t screenX;
    int16_t screenY;
    int16_t depth;
};

struct VisibleFace {
    uint16_t key;  // summed corner depths + 32,000, wrapping
    uint16_t face;
};

struct SceneBuffers {
    int16_t positions[sceneVertexCapacity][3];
    int16_t extraVectors[sceneExtraVectorCapacity][3];
    MeshFace faces[sceneFaceCapacity];
    int16_t normals[sceneVertexCapacity][3];
    uint16_t textureCoordinates[sceneVertexCapacity][3]; // u, v, unused
    uint8_t faceTextures[sceneFaceCapacity];             // texture number, resolved from the slot
    ProjectedVertex projected[sceneVertexCapacity];
    int16_t rotatedNormals[sceneVertexCapacity][3];
    uint16_t shades[sceneVertexCapacity];
    VisibleFace visible[sceneFaceCapacity];
    VisibleFace sortScratch[sceneFaceCapacity];
    uint8_t colourTable[sceneColourTableSize];
};
