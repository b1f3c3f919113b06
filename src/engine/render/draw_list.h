#pragma once
// What one frame draws, gathered from the render system independently of any graphics API:
// opaque instances grouped by mesh (drawn instanced), transparent ones sorted back to front, and
// the shadow casters. Particles become camera-facing quads or spinning cubes.

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh_data.h"

namespace engine {

class RenderSystem;
class Camera;

struct DrawInstance {
    Matrix4 model{1.0f};
    Color color{1, 1, 1, 1};
    // x: receives shadows (0 or 1), y: unlit (0 or 1), z: smoothness, w: round soft sprite (0 or 1).
    Vector4 params{1, 0, 0.25f, 0};
    BuiltInMesh mesh = BuiltInMesh::Cube;
    bool castShadows = true;
    float depth = 0;  // distance along the camera's forward axis
};

struct DrawList {
    std::vector<DrawInstance> opaque[size_t(BuiltInMesh::Count)];
    std::vector<DrawInstance> transparent;  // back to front (an effect's particles as one block)
    std::vector<DrawInstance> casters[size_t(BuiltInMesh::Count)];
    Vector3 castersMin{0, 0, 0}, castersMax{0, 0, 0};  // bounds of everything that casts
    int casterCount = 0;
    // Scratch space of the back-to-front sort, kept between frames.
    struct SortBlock {
        float depth;
        uint32_t first, count;  // a run of `transparent` drawn together
    };
    std::vector<SortBlock> sortKeys;
    std::vector<DrawInstance> sorted;

    void Clear();
    int OpaqueCount() const;
};

/// Fills `out` (cleared first; its buffers are reused) with what `camera` sees this frame.
void BuildDrawList(const RenderSystem& scene, const Camera& camera, DrawList& out);

}  // namespace engine
