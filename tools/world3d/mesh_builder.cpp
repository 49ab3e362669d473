// mesh_builder.cpp -- triangles to the engine's mesh layout.
#include "tools/world3d/mesh_builder.h"

#include <cmath>

// Gathers triangles as rounded 16-bit vertices and faces that index them, then lays both out as
// one block of bytes. Each triangle passes its corners through vertexOf, which shares equal
// vertices and applies the placement in force at that moment, so place must come before the
// triangles it is meant for. write works on a copy of the faces, so its padding never enters the
// builder.
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(Vec3 a) { return std::sqrt(dot(a, a)); }
// The vector must not have zero length; write tests for that before it calls.
Vec3 normalised(Vec3 a) { return a * (1.0 / length(a)); }

namespace {

constexpr uint32_t vertexCapacity = 2500, extraCapacity = 3500, faceCapacity = 3500;
constexpr double normalLength = 256; // the renderer's light falls off from 255 at this length

int16_t rounded(double value) { return int16_t(std::lround(value)); }

void put16(Bytes& out, int32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

} // namespace

uint16_t MeshBuilder::vertexOf(const MeshCorner& corner)
{
    const Vec3 n = normalised(corner.normal) * (normalLength - 1); // rounding never passes 256
    const Vec3 at = corner.position * scale_ + offset_;
    Vertex v = {{rounded(at.x), rounded(at.y), rounded(at.z)},
                {rounded(n.x), rounded(n.y), rounded(n.z)},
                uint16_t(corner.u),
                uint16_t(corner.v)};
    // Compared after rounding, so corners that land on the same integers share a vertex, while a
    // different normal or texture coordinate keeps them apart.
    const auto key = std::make_tuple(v.position[0], v.position[1], v.position[2], v.normal[0], v.normal[1],
                                     v.normal[2], int(v.u), int(v.v));
    const auto found = index_.find(key);
    if (found != index_.end()) return found->second;
    const uint16_t number = uint16_t(vertices_.size());
    vertices_.push_back(v);
    index_.emplace(key, number);
    return number;
}

void MeshBuilder::triangle(const MeshCorner& a, const MeshCorner& b, const MeshCorner& c, uint8_t textureSlot)
{
    // The renderer keeps a face whose corners run clockwise on screen (y down, depth ahead),
    // which is (B - A) x (C - A) pointing back at the viewer.
    const Vec3 facing = cross(b.position - a.position, c.position - a.position); // placement keeps it
    const Vec3 seenFrom = a.normal + b.normal + c.normal;
    // Swapping b and c reverses the winding. Corners (0,0,0), (1,0,0), (0,1,0) face +z; with
    // normals towards -z the dot is negative, and they are stored as a, c, b.
    const bool keep = dot(facing, seenFrom) > 0;
    const uint16_t first = vertexOf(a), second = vertexOf(keep ? b : c), third = vertexOf(keep ? c : b);
    faces_.push_back({first, second, third, textureSlot});
}

void MeshBuilder::quad(const MeshCorner& a, const MeshCorner& b, const MeshCorner& c, const MeshCorner& d,
                       uint8_t textureSlot)
{
    triangle(a, b, c, textureSlot);
    triangle(a, c, d, textureSlot);
}

Bytes MeshBuilder::write(uint32_t size) const
{
    std::vector<Face> faces = faces_;
    // 10 + 18 V + 6 W + 10 F = size needs 10 F = size - 10 (mod 6); F cycles through the three
    // residues, so at most two zero-area faces make it fit.
    while (faces.size() < faceCapacity && (size - 10 - 10 * faces.size()) % 6 != 0) faces.push_back({0, 0, 0, 0});
    const uint64_t used = 10 + 18 * uint64_t(vertices_.size()) + 10 * uint64_t(faces.size());
    // At least one extra vector must fit, because the header stores each count less one. Testing
    // used + 6 first also keeps size - used from wrapping.
    if (vertices_.empty() || vertices_.size() > vertexCapacity || faces.size() > faceCapacity || used + 6 > size ||
        (size - used) % 6 != 0)
        return {};
    const uint32_t extras = uint32_t((size - used) / 6);
    if (extras > extraCapacity) return {};

    Bytes out;
    put16(out, 0);
    put16(out, int32_t(faces.size()));
    // Byte offset of the last entry in its block: 3 vertices give 12. The face offset can reach
    // 34,990, which fits 16 bits only as unsigned.
    put16(out, int32_t(vertices_.size() - 1) * 6);
    put16(out, int32_t(extras - 1) * 6);
    put16(out, int32_t(faces.size() - 1) * 10);
    for (const Vertex& v : vertices_)
        for (int16_t p : v.position) put16(out, p);
    for (uint32_t e = 0; e < extras; e++) { // face normals, as many as fit
        Vec3 n = {0, 0, 0};
        if (e < faces.size() && faces[e].a != faces[e].b) {
            const Vertex &a = vertices_[faces[e].a], &b = vertices_[faces[e].b], &c = vertices_[faces[e].c];
            auto at = [](const Vertex& v) { return Vec3{double(v.position[0]), double(v.position[1]), double(v.position[2])}; };
            const Vec3 facing = cross(at(b) - at(a), at(c) - at(a));
            // Rounding can flatten a thin triangle to no area, so its normal stays zero.
            if (length(facing) > 0) n = normalised(facing) * (normalLength - 1);
        }
        put16(out, rounded(n.x));
        put16(out, rounded(n.y));
        put16(out, rounded(n.z));
    }
    for (const Face& f : faces) {
        // Corners are stored as byte offsets. Positions, normals and texture records all take 6
        // bytes, so vertex 2 is at 12 in each block; the zero word below pads the texture record
        // to that size.
        put16(out, f.a * 6);
        put16(out, f.b * 6);
        put16(out, f.c * 6);
        put16(out, 0);
        out.push_back(f.slot);
        out.push_back(0);
    }
    for (const Vertex& v : vertices_)
        for (int16_t n : v.normal) put16(out, n);
    for (const Vertex& v : vertices_) {
        put16(out, v.u);
        put16(out, v.v);
        put16(out, 0);
    }
    return out;
}
