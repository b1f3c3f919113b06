#pragma once
// The built-in meshes as plain vertex data, shared by every backend.
//
// Sizes follow the usual primitive conventions: cube 1 × 1 × 1, sphere of diameter 1, capsule
// and cylinder 2 high and 1 wide along Y, plane 10 × 10 in XZ facing +Y, quad 1 × 1 in XY facing
// −Z (towards a camera looking along +Z). All centred on the origin.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class BuiltInMesh : uint8_t { Cube, Sphere, Capsule, Cylinder, Plane, Quad, Count };

/// Levels of detail of every built-in mesh: 0 is the finest. The round meshes (sphere, capsule,
/// cylinder) get coarser with each level; the flat ones are the same at every level.
constexpr int kMeshLodCount = 4;

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // triangles, counter-clockwise seen from outside in a right-handed view
    Vector3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};
};

/// The geometry of a built-in mesh at a level of detail in [0, kMeshLodCount) (built once, then
/// cached).
const MeshData& GetBuiltInMesh(BuiltInMesh mesh, int lod = 0);

/// The level of detail that keeps a round mesh's outline within about half a pixel of a true
/// circle when its radius covers `radiusPixels` on screen.
int MeshLodForRadius(float radiusPixels);
const char* BuiltInMeshName(BuiltInMesh mesh);

}  // namespace engine
