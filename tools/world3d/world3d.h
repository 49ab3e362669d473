// world3d.h -- the 3D scenes' content: meshes, camera paths, textures, colour tables and curves.
//
// Every generator is deterministic (integer output of double arithmetic with fixed inputs, no
// clock, no random device), so two builds give the same bytes. Formats are the engine's
// (demo/scene3d/scene3d.h): meshes of positions, extra vectors, faces, normals and texture
// coordinates; camera records of position and three cosine-sine pairs scaled by 1,024.
//
//   Flight 1  mesh 1 + path A: a stone tunnel tied in a trefoil knot, four fifths of it flown.
//   Flights 2 and 4  meshes 2 and 4 + path B: one looping, rising and falling course; mesh 2 is
//             a riveted octagonal duct, mesh 4 a ribbed, vaulted steel gallery along it, both
//             lit by lamps in pools, chambers and stretches that follow the song's sections.
//   Object    mesh 3: a brass lantern (chimney, cap, clear glass globe with a flame inside, cage,
//             base and ring), spun before the viewer.
#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

Bytes generateWorldMesh(uint32_t mesh);   // 1 to 4, each exactly its item's size
Bytes generateCameraPathA();
Bytes generateCameraPathB();

Bytes generateWorldTexture(uint32_t texture);      // 1 to 3: texels then palette
Bytes generateWorldColourTable(uint32_t table);    // 1 to 3
Bytes generateLightCurve();
Bytes generateShadeCurve();
