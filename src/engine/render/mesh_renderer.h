#pragma once
// Draws one built-in mesh at its object's transform with a material.

#include <memory>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh_data.h"
#include "engine/scene/component.h"

namespace engine {

template <class T> class TypeInfo;

class MeshRenderer : public Behaviour {
public:
    BuiltInMesh mesh = BuiltInMesh::Cube;
    Color color{1, 1, 1, 1};  // the material's colour when the renderer wakes
    bool castShadows = true;
    bool receiveShadows = true;
    bool unlit = false;
    float smoothness = 0.25f;  // the material's gloss when the renderer wakes
    bool skinned = true;       // false: keeps its own material under a skin (a glove on a figure)

    static void Describe(TypeInfo<MeshRenderer>& t);

    MeshRenderer();

    /// This renderer's material (its own instance unless a skin shares one over its parts).
    Material& GetMaterial() { return *material_; }
    const Material& GetMaterial() const { return *material_; }
    const std::shared_ptr<Material>& SharedMaterial() const { return material_; }
    /// Draws with `material` from now on (kept alive by every renderer that uses it).
    void SetSharedMaterial(std::shared_ptr<Material> material);
    Color GetColor() const { return material_->color; }
    void SetColor(const Color& c) { material_->color = c; }

    /// World-space bounding box of the mesh.
    void WorldBounds(Vector3& min, Vector3& max) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    std::shared_ptr<Material> material_;
    bool sharedFromSkin_ = false;
    int registryIndex_ = -1;
};

}  // namespace engine
