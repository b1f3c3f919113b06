/*
 * Manages a mesh renderer's material, its place in the render system's list and its world bounds.
 * The constructor gives each renderer a material of its own, and Awake fills it from the described
 * fields unless SetSharedMaterial has replaced it first. OnEnable and OnDisable enter and leave
 * the list through registryIndex_.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/scene/type_registry.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

ENGINE_REGISTER_ENUM(BuiltInMesh, {"cube", int(BuiltInMesh::Cube)}, {"sphere", int(BuiltInMesh::Sphere)},
                     {"capsule", int(BuiltInMesh::Capsule)}, {"cylinder", int(BuiltInMesh::Cylinder)},
                     {"plane", int(BuiltInMesh::Plane)}, {"quad", int(BuiltInMesh::Quad)})

void MeshRenderer::Describe(TypeInfo<MeshRenderer>& t) {
    t.Field("mesh", &MeshRenderer::mesh);
    t.Field("color", &MeshRenderer::color);
    t.Field("castShadows", &MeshRenderer::castShadows);
    t.Field("receiveShadows", &MeshRenderer::receiveShadows);
    t.Field("unlit", &MeshRenderer::unlit);
    t.Field("smoothness", &MeshRenderer::smoothness);
    t.Field("skinned", &MeshRenderer::skinned);
}
ENGINE_REGISTER_COMPONENT(MeshRenderer)

MeshRenderer::MeshRenderer() : material_(std::make_shared<Material>()) {}

// Null is ignored, so material_ stays valid for the getters that dereference it. The flag makes a
// later Awake leave the shared material's values alone.
void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (!material) return;
    material_ = std::move(material);
    sharedFromSkin_ = true;
}

void MeshRenderer::Awake() {
    // A skin may have handed this part its material already (the skin's root wakes first).
    if (!sharedFromSkin_) {
        material_->color = color;
        material_->unlit = unlit;
        material_->smoothness = smoothness;
    }
}

void MeshRenderer::OnEnable() {
    auto& rs = GetWorld().Get<RenderSystem>();
    rs.Add(rs.MeshList(), this, registryIndex_);
}

void MeshRenderer::OnDisable() {
    auto* rs = GetWorld().Find<RenderSystem>();
    if (rs) rs->Remove(rs->MeshList(), this, registryIndex_);
}

// Encloses the transformed box rather than the vertices, so the result can be looser than the
// mesh. A unit cube turned 45 degrees about Y has extents of 0.5 and gets 0.5 * 0.707 + 0.5 *
// 0.707 = 0.707 in X and Z: about 1.41 wide, still 1 high.
void MeshRenderer::WorldBounds(Vector3& min, Vector3& max) const {
    const MeshData& m = GetBuiltInMesh(mesh);
    const Matrix4& w = GetTransform().LocalToWorldMatrix();
    const Vector3 c = (m.boundsMin + m.boundsMax) * 0.5f, e = (m.boundsMax - m.boundsMin) * 0.5f;
    const Vector3 wc = Vector3(w * Vector4(c, 1.0f));
    // The extent of a transformed box: sum of the absolute axis columns scaled by the extents.
    const Vector3 we = glm::abs(Vector3(w[0])) * e.x + glm::abs(Vector3(w[1])) * e.y + glm::abs(Vector3(w[2])) * e.z;
    min = wc - we;
    max = wc + we;
}

}  // namespace engine
