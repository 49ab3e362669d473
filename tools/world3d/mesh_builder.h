// mesh_builder.h -- collects triangles with per-corner normals and texture coordinates and
// writes them in the engine's mesh format at an exact byte size.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "tools/world3d/world3d.h"

struct Vec3 {
    double x, y, z;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(Vec3 a, Vec3 b);
Vec3 cross(Vec3 a, Vec3 b);
double length(Vec3 a);
Vec3 normalised(Vec3 a);

struct MeshCorner {
    Vec3 position;
    Vec3 normal;  // points to the side the face is seen from
    uint32_t u, v; // 0 to 255
};

class MeshBuilder {
public:
    // A triangle seen from the side its corners' normals point to; the corners are put in the
    // order the renderer keeps (clockwise on screen).
    void triangle(const MeshCorner& a, const MeshCorner& b, const MeshCorner& c, uint8_t textureSlot);
    // A quad a-b-c-d around its edge, as two triangles.
    void quad(const MeshCorner& a, const MeshCorner& b, const MeshCorner& c, const MeshCorner& d, uint8_t textureSlot);

    // Every position added from now on is scaled, then moved by `offset`.
    void place(double scale, Vec3 offset) { scale_ = scale, offset_ = offset; }

    uint32_t vertexCount() const { return uint32_t(vertices_.size()); }
    uint32_t faceCount() const { return uint32_t(faces_.size()); }
    // The mesh in exactly `size` bytes: the extra vector block (kept by the engine, not drawn)
    // takes the slack and holds face normals; a zero-area face or two, which the filler
    // rejects, make the count fit where the slack is not a whole number of vectors. Empty when
    // the geometry does not fit.
    Bytes write(uint32_t size) const;

private:
    struct Vertex {
        int16_t position[3], normal[3];
        uint16_t u, v;
    };
    struct Face {
        uint16_t a, b, c;
        uint8_t slot;
    };
    uint16_t vertexOf(const MeshCorner& corner);
    std::vector<Vertex> vertices_;
    std::map<std::tuple<int, int, int, int, int, int, int, int>, uint16_t> index_;
    std::vector<Face> faces_;
    double scale_ = 1;
    Vec3 offset_ = {0, 0, 0};
};
