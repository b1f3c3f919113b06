#pragma once
// What one frame draws, gathered from the render system independently of any graphics API:
// opaque instances grouped by mesh and level of detail (drawn instanced), transparent ones sorted
// back to front, and the shadow casters. Particles become camera-facing quads or spinning cubes.
//
// Only what can show is kept: meshes outside the camera's view are dropped, and casters whose
// shadow cannot reach the shadowed region. Round meshes take the level of detail their size on
// screen (or in the shadow map) needs.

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
    uint8_t lod = 0;  // level of detail of the mesh
    float depth = 0;  // distance along the camera's forward axis
};

/// The part of the world a square shadow map covers, seen from the light: the light's view and
/// the square of light space (x and y, world units) the map spans.
struct ShadowRegion {
    Matrix4 lightView{1.0f};
    Vector3 centre{0, 0, 0};  // of the region, in light space
    float radius = 0;         // half the square's side, world units
    int mapSize = 1;          // texels along a side
    float distance = 0;       // how far along the view shadows are drawn, world units

    /// The region around the camera's view up to `distance` (world units) for a light shining
    /// along `lightDir`, snapped to whole texels of a `mapSize` map so shadow edges do not crawl.
    static ShadowRegion Around(const Camera& camera, const Vector3& lightDir, float distance, int mapSize);
};

struct DrawList {
    using PerLod = std::vector<DrawInstance>[kMeshLodCount];
    PerLod opaque[size_t(BuiltInMesh::Count)];
    std::vector<DrawInstance> transparent;  // back to front (an effect's particles as one block)
    PerLod casters[size_t(BuiltInMesh::Count)];
    float castersNearZ = 0;  // light-space z of the caster nearest the light (when any cast)
    // Light-space footprint (x, y) of the drawn part of the view that can receive a shadow, when
    // any caster can shade it: all of the shadow map that can show.
    Vector2 shadedMin{0}, shadedMax{0};
    int casterCount = 0;
    // Scratch space of the back-to-front sort, kept between frames.
    struct SortBlock {
        float depth;
        uint32_t first, count;  // a run of `transparent` drawn together
    };
    std::vector<SortBlock> sortKeys;
    std::vector<DrawInstance> sorted;
    // Scratch space of the casters before it is known where shadows can be seen.
    struct Candidate {
        DrawInstance instance;
        Vector2 lightMin, lightMax;  // footprint of its box in light space
        float nearZ;                 // light-space z of its box's side facing the light
    };
    std::vector<Candidate> candidates;

    void Clear();
    int OpaqueCount() const;
    /// Opaque instances of one mesh, over every level of detail.
    int OpaqueCount(BuiltInMesh mesh) const;
};

/// Fills `out` (cleared first; its buffers are reused) with what `camera` sees this frame, and,
/// given a shadow region, the casters that can shade it (none without one).
void BuildDrawList(const RenderSystem& scene, const Camera& camera, DrawList& out, const ShadowRegion* shadow = nullptr);

}  // namespace engine
