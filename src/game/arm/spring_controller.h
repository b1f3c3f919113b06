#pragma once
// Drag driver on a spring: while the pointer is held, springs a target to the ground point
// under it.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class SpringToTarget3D;
class Transform;
}  // namespace engine

namespace Game {

class SpringController : public engine::Behaviour {
public:
    /// Height (world y) the target is put at over the hit point.
    static constexpr float kTargetHeight = 1.4f;

    engine::Ref<engine::Transform> target;
    engine::Ref<engine::SpringToTarget3D> spring;  // springs towards the target's position

    bool MouseDown() const { return mouseDown; }

    void Update() override;

    static void Describe(engine::TypeInfo<SpringController>& t);

private:
    bool mouseDown = false;
};

}  // namespace Game
