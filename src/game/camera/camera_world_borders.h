#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class Camera;
}  // namespace engine

namespace Game {

/// One border trigger along an edge of the view. A prop that was hit (`IsHit`) and enters it is
/// destroyed; props never hit pass through.
class WorldBorder : public engine::Behaviour {
public:
    void UpdatePosition(const engine::Vector3& position);
    void OnTriggerEnter(engine::Collider& other) override;
    static void Describe(engine::TypeInfo<WorldBorder>& t);
};

/// Keeps the two border triggers at the top and bottom edges of the camera's view.
class CameraWorldBorders : public engine::Behaviour {
public:
    engine::Ref<WorldBorder> forward;
    engine::Ref<WorldBorder> back;
    engine::Vector3 forwardOffset{0, 0, 0};
    engine::Vector3 backOffset{0, 0, 0};

    void Awake() override;
    /// Places the borders at the view's top and bottom edges at the depth of `position`.
    void UpdatePosition(const engine::Vector3& position);

    static void Describe(engine::TypeInfo<CameraWorldBorders>& t);

private:
    engine::Ref<engine::Camera> camera;
};

}  // namespace Game
