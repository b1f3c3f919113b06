/*
 * Spreads one material over the mesh renderers under a root, so a later colour change reaches them
 * all without another Refresh.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include "engine/scene/type_registry.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"

namespace engine {

void SkinnedMeshRenderer::Describe(TypeInfo<SkinnedMeshRenderer>& t) {
    t.Field("color", &SkinnedMeshRenderer::color);
    t.Field("rootBone", &SkinnedMeshRenderer::rootBone);
}
ENGINE_REGISTER_COMPONENT(SkinnedMeshRenderer)

SkinnedMeshRenderer::SkinnedMeshRenderer() : material_(std::make_shared<Material>()) {}

void SkinnedMeshRenderer::Awake() {
    material_->color = color;
    Refresh();
}

void SkinnedMeshRenderer::Refresh() {
    Transform* root = rootBone ? rootBone.Get() : &GetTransform();
    // Counted afresh, so repeated calls do not add up.
    partCount_ = 0;
    for (MeshRenderer* part : root->Object().GetComponentsInChildren<MeshRenderer>(true)) {
        if (!part->skinned) continue;
        // This also marks the part, so its own Awake will not overwrite the shared colour.
        part->SetSharedMaterial(material_);
        ++partCount_;
    }
}

}  // namespace engine
