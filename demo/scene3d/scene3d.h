// scene3d.h -- textured, lit meshes drawn into the back buffer: flights along recorded camera
// paths and a spinning object in front of a fixed viewer.
//
// USAGE (demo thread only)
//   At a stage's start:
//     loadMesh(1); loadColourTable(1); selectCameraPath(sceneCameraPathA);
//   Each frame with n > 0 steps of the stage's clock:
//     renderPathFrame(n, true);   or   renderObjectFrame(n);
//     present3DAndWait();
//
// WHAT A FRAME DOES
//   Transforms and projects every vertex (camera record or object angles), rotates the vertex
//   normals, lights each vertex from the rotating light (sceneParameters.lightAngleA/B) through
//   the light curve, drops faces turned away, sorts the rest by summed corner depth with a
//   two-pass radix sort and draws them far to near with fillTriangle(). The picture covers
//   back-buffer rows 1 to 200; row 0 is never touched, row 200 is the guard row.
//
// UNITS
//   Angles in 1/1024 of a turn; camera rotation pairs scaled by 1,024; the asset sine and cosine
//   tables scaled by 256; normals and the light vector about 256 long. All arithmetic is 32-bit
//   integer with wrap-around, arithmetic shifts and truncating division; per-vertex results are
//   stored in 16 bits.
//
// ERRORS
//   A mesh whose header or faces do not fit its item or the buffers loads as an empty mesh (no
//   face is drawn); a path frame without a selected path draws nothing.
#pragma once

#include <cstdint>

#include "demo/assets/engine_regions.h"

enum SceneCameraPath : uint32_t { sceneCameraPathA, sceneCameraPathB };

inline SceneParameters& sceneParameters = engineParameterBlock.values.scene;
inline SceneVariables& sceneVariables = engineScratch.variables.scene;
inline SceneBuffers& sceneBuffers = engineWorkBuffers.buffers.scene;

// The asset textures named by a face's texture slot 0 to 4.
constexpr uint32_t sceneTextureSlotCount = 5;
constexpr uint8_t sceneTextureSlots[sceneTextureSlotCount] = {1, 2, 3, 1, 1};

// Key window of path frames: summed corner depths from 60 (nearer is inside the camera) to 10,000.
constexpr uint16_t sceneDepthKeyBias = 32000;
constexpr uint16_t sceneNearestKey = 32060;
constexpr uint16_t sceneFarthestKey = 42000;
// Depth used for the perspective divide of vertices nearer than this (or behind the camera).
constexpr int32_t sceneNearestDepth = 60;

// Copies mesh 1 to 4 into the buffers and resolves each face's texture. False (and an empty
// mesh) when the mesh does not fit its item or the buffers, or a face names a missing vertex.
bool loadMesh(uint32_t mesh);
// Copies colour table 1 to 3 into the working colour table.
void loadColourTable(uint32_t table);
// The next path frame uses the path's first record.
void selectCameraPath(SceneCameraPath path);

// One frame of a flight: uses the current camera record, then moves `steps` records on (holding
// the last record once the path is used up). With depthWindow, faces nearer than 60 or farther
// than 10,000 (summed over their corners) are skipped.
void renderPathFrame(uint32_t steps, bool depthWindow);
// One frame of the spinning object: turns it by 2 x steps / 1024 of a turn about its first axis.
void renderObjectFrame(uint32_t steps);

// Shows the back buffer, waits for the retrace, then clears the 3D rows for the next frame.
void present3DAndWait();
// Back-buffer rows 1 to 200 (the last is the guard row) to colour 0.
void clear3DRows();
