#include "engine/render/mesh_data.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/assert.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

void AddTriangle(MeshData& m, uint32_t a, uint32_t b, uint32_t c) {
    m.indices.push_back(uint16_t(a));
    m.indices.push_back(uint16_t(b));
    m.indices.push_back(uint16_t(c));
}

// A flat quad from four corners given counter-clockwise as seen from the side `normal` faces.
void AddQuad(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 normal) {
    const uint32_t base = uint32_t(m.vertices.size());
    for (const Vector3& p : {a, b, c, d}) m.vertices.push_back({p, normal});
    AddTriangle(m, base, base + 1, base + 2);
    AddTriangle(m, base, base + 2, base + 3);
}

struct ProfilePoint {
    float radius, y;   // distance from the Y axis, height
    float nr, ny;      // normal in the (radial, up) plane
};

// Revolves a profile (listed from bottom to top) about the Y axis.
void Lathe(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    const uint32_t base = uint32_t(m.vertices.size());
    for (const ProfilePoint& p : profile) {
        for (int j = 0; j <= segments; ++j) {
            const float a = 2.0f * kPi * float(j) / float(segments);
            const float c = std::cos(a), s = std::sin(a);
            m.vertices.push_back({{p.radius * c, p.y, p.radius * s}, glm::normalize(Vector3(p.nr * c, p.ny, p.nr * s))});
        }
    }
    const uint32_t stride = uint32_t(segments + 1);
    for (uint32_t i = 0; i + 1 < profile.size(); ++i) {
        for (uint32_t j = 0; j < uint32_t(segments); ++j) {
            const uint32_t a = base + i * stride + j, b = a + 1, c = a + stride, d = c + 1;
            // Angle grows from +X towards +Z: (a, c, b) faces outwards.
            AddTriangle(m, a, c, b);
            AddTriangle(m, b, c, d);
        }
    }
}

// A flat disc at height y facing up (+1) or down (-1).
void Disc(MeshData& m, float radius, float y, float facing, int segments) {
    const uint32_t centre = uint32_t(m.vertices.size());
    const Vector3 n{0, facing, 0};
    m.vertices.push_back({{0, y, 0}, n});
    for (int j = 0; j <= segments; ++j) {
        const float a = 2.0f * kPi * float(j) / float(segments);
        m.vertices.push_back({{radius * std::cos(a), y, radius * std::sin(a)}, n});
    }
    for (uint32_t j = 0; j < uint32_t(segments); ++j) {
        const uint32_t a = centre + 1 + j, b = a + 1;
        if (facing > 0) {
            AddTriangle(m, centre, b, a);
        } else {
            AddTriangle(m, centre, a, b);
        }
    }
}

// Quarter circles of a sphere of `radius` centred at height `cy`, from angle `from` to `to`
// (radians from the equator; negative below).
void Arc(std::vector<ProfilePoint>& out, float radius, float cy, float from, float to, int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float t = from + (to - from) * float(i) / float(steps);
        const float c = std::cos(t), s = std::sin(t);
        out.push_back({radius * c, cy + radius * s, c, s});
    }
}

// Segments around the axis, and steps of the profile per quarter circle, of each level of
// detail. Level 0 is what a figure close to the camera needs; each level below keeps the
// outline's error (r (1 - cos(pi / segments))) under about half a pixel down to the radius in
// `kLodMinRadiusPixels`.
struct LodShape {
    int segments, quarterSteps;
};
constexpr LodShape kLodShapes[kMeshLodCount] = {{24, 8}, {16, 4}, {12, 3}, {8, 2}};
// Smallest on-screen radius (pixels) each level is used down to; the last level takes the rest.
constexpr float kLodMinRadiusPixels[kMeshLodCount] = {31, 17, 7.5f, 0};

MeshData Build(BuiltInMesh kind, int lod) {
    MeshData m;
    const int kSegments = kLodShapes[lod].segments;
    const int quarter = kLodShapes[lod].quarterSteps;
    switch (kind) {
        case BuiltInMesh::Cube: {
            const float h = 0.5f;
            AddQuad(m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});
            AddQuad(m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});
            AddQuad(m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});
            AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});
            AddQuad(m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});
            AddQuad(m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});
            break;
        }
        case BuiltInMesh::Sphere: {
            std::vector<ProfilePoint> p;
            Arc(p, 0.5f, 0, -kPi / 2, kPi / 2, 2 * quarter);
            Lathe(m, p, kSegments);
            break;
        }
        case BuiltInMesh::Capsule: {
            std::vector<ProfilePoint> p;
            Arc(p, 0.5f, -0.5f, -kPi / 2, 0, quarter);
            Arc(p, 0.5f, 0.5f, 0, kPi / 2, quarter);
            Lathe(m, p, kSegments);
            break;
        }
        case BuiltInMesh::Cylinder: {
            Lathe(m, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, kSegments);
            Disc(m, 0.5f, 1, 1, kSegments);
            Disc(m, 0.5f, -1, -1, kSegments);
            break;
        }
        case BuiltInMesh::Plane: {
            const float h = 5;
            AddQuad(m, {-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {0, 1, 0});
            break;
        }
        case BuiltInMesh::Quad: {
            const float h = 0.5f;
            AddQuad(m, {-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}, {0, 0, -1});
            break;
        }
        case BuiltInMesh::Count: break;
    }
    if (!m.vertices.empty()) {
        m.boundsMin = m.boundsMax = m.vertices[0].position;
        for (const MeshVertex& v : m.vertices) {
            m.boundsMin = glm::min(m.boundsMin, v.position);
            m.boundsMax = glm::max(m.boundsMax, v.position);
        }
    }
    return m;
}

}  // namespace

const MeshData& GetBuiltInMesh(BuiltInMesh mesh, int lod) {
    using Lods = std::array<MeshData, kMeshLodCount>;
    static const std::array<Lods, size_t(BuiltInMesh::Count)> meshes = [] {
        std::array<Lods, size_t(BuiltInMesh::Count)> a;
        for (size_t i = 0; i < a.size(); ++i) {
            for (int l = 0; l < kMeshLodCount; ++l) a[i][size_t(l)] = Build(BuiltInMesh(i), l);
        }
        return a;
    }();
    ENGINE_ASSERT_MSG(lod >= 0 && lod < kMeshLodCount, "level of detail {} of a built-in mesh", lod);
    const size_t l = size_t(std::clamp(lod, 0, kMeshLodCount - 1));
    return meshes[size_t(mesh) < meshes.size() ? size_t(mesh) : 0][l];
}

int MeshLodForRadius(float radiusPixels) {
    int lod = 0;
    while (lod + 1 < kMeshLodCount && radiusPixels < kLodMinRadiusPixels[lod]) ++lod;
    return lod;
}

const char* BuiltInMeshName(BuiltInMesh mesh) {
    static const char* names[] = {"cube", "sphere", "capsule", "cylinder", "plane", "quad"};
    return size_t(mesh) < std::size(names) ? names[size_t(mesh)] : "cube";
}

}  // namespace engine
