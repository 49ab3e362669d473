// placeholder_scene.cpp -- stand-in meshes and camera paths for the 3D scenes.
#include "demo/assets/asset_layout.h"
#include "tools/assetpack/manifest.h"

namespace {

constexpr uint32_t vertexCapacity = 2500, extraCapacity = 3500, faceCapacity = 3500;

struct Writer {
    Bytes bytes;
    void u8(uint32_t value) { bytes.push_back(uint8_t(value)); }
    void u16(uint32_t value) { u8(value); u8(value >> 8); }
    void s16(int32_t value) { u16(uint32_t(value)); }
};

struct GridSize {
    uint32_t columns, rows, extraVectors;
};

// The grid of quads whose mesh fills `size` bytes exactly, the unused extra vectors taking up
// the slack: 10 + 18 V + 6 W + 10 F bytes with V = (columns + 1)(rows + 1), F = 2 columns rows,
// at least one extra vector (its count is stored minus one) and within the engine's capacities.
// Among the fits, the one with the fewest extra vectors.
GridSize gridFilling(uint32_t size) {
    GridSize best = {0, 0, 0};
    for (uint32_t rows = 1; rows <= 40; rows++)
        for (uint32_t columns = 1; columns <= 40; columns++) {
            const uint32_t vertices = (columns + 1) * (rows + 1), faces = 2 * columns * rows;
            const uint32_t used = 10 + 18 * vertices + 10 * faces;
            if (vertices > vertexCapacity || faces > faceCapacity || used + 6 > size || (size - used) % 6 != 0)
                continue;
            const uint32_t extra = (size - used) / 6;
            if (extra <= extraCapacity && (best.columns == 0 || extra < best.extraVectors))
                best = {columns, rows, extra};
        }
    return best;
}

}  // namespace

// A gently rolling textured floor below the camera's line of flight (x across, z ahead).
Bytes generatePlaceholderMesh(uint32_t mesh) {
    const GridSize grid = gridFilling(assetMeshSizes[mesh]);
    if (grid.columns == 0) return {};   // no fit: the packer reports the length mismatch
    const uint32_t across = grid.columns + 1, vertices = across * (grid.rows + 1);
    const uint32_t faces = 2 * grid.columns * grid.rows;
    constexpr int32_t spacing = 120;
    Writer out;
    out.u16(0);
    out.u16(faces);
    out.u16((vertices - 1) * 6);
    out.u16((grid.extraVectors - 1) * 6);
    out.u16((faces - 1) * 10);
    for (uint32_t v = 0; v < vertices; v++) {                    // positions
        const uint32_t column = v % across, row = v / across;
        out.s16((int32_t(column) - int32_t(grid.columns / 2)) * spacing);
        out.s16(200 + sineOf(column * 64 + row * 32) / 8);
        out.s16(int32_t(row) * spacing);
    }
    for (uint32_t e = 0; e < grid.extraVectors * 3; e++) out.s16(0);   // extra vectors, unused
    auto face = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t slot) {
        out.u16(a * 6);                                          // corners as position offsets
        out.u16(b * 6);
        out.u16(c * 6);
        out.u16(0);                                              // colour, unused
        out.u8(slot);                                            // texture slot 0..4
        out.u8(0);
    };
    for (uint32_t row = 0; row < grid.rows; row++)               // faces, two per quad
        for (uint32_t column = 0; column < grid.columns; column++) {
            const uint32_t a = row * across + column, b = a + 1, c = a + across, d = c + 1;
            const uint32_t slot = (row + column + mesh) % 5;
            face(a, b, c, slot);
            face(b, d, c, slot);
        }
    for (uint32_t v = 0; v < vertices; v++) {                    // normals, pointing up
        out.s16(0);
        out.s16(-256);
        out.s16(0);
    }
    for (uint32_t v = 0; v < vertices; v++) {                    // texture coordinates
        const uint32_t column = v % across, row = v / across;
        out.u16(column * 255 / grid.columns);
        out.u16(row * 255 / grid.rows);
        out.u16(0);
    }
    return out.bytes;
}

// Straight ahead along z over the floor, level (every rotation angle 0: cosines 1,024, sines 0).
Bytes generatePlaceholderCameraPath(uint32_t records, int32_t step) {
    Writer out;
    for (uint32_t r = 0; r < records; r++) {
        out.s16(sineOf(r * 2) / 4);                   // a slow sway from side to side
        out.s16(0);
        out.s16(int32_t(r) * step / 8 - 400);
        for (int pair = 0; pair < 3; pair++) {
            out.s16(1024);
            out.s16(0);
        }
    }
    return out.bytes;
}

