#pragma once
// A character's skin: one material shared by every mesh part under a root, so that one colour
// change (or tween) recolours the whole figure.

#include <memory>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

template <class T> class TypeInfo;
class Transform;
class MeshRenderer;

class SkinnedMeshRenderer : public Behaviour {
public:
    Color color{1, 1, 1, 1};  // the shared material's colour when the skin wakes
    Ref<Transform> rootBone;  // parts are the mesh renderers under it; unset: this object

    static void Describe(TypeInfo<SkinnedMeshRenderer>& t);

    SkinnedMeshRenderer();

    Material& GetMaterial() { return *material_; }
    const std::shared_ptr<Material>& SharedMaterial() const { return material_; }
    Color GetColor() const { return material_->color; }
    void SetColor(const Color& c) { material_->color = c; }
    /// Gives the shared material to every mesh renderer under the root (inactive ones too, not
    /// those whose `skinned` is off);
    /// call again after adding parts.
    void Refresh();
    /// Number of parts that share the material after the last refresh.
    int PartCount() const { return partCount_; }

    void Awake() override;

private:
    std::shared_ptr<Material> material_;
    int partCount_ = 0;
};

}  // namespace engine
