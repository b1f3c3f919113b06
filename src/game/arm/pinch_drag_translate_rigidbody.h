#pragma once
// Drags a body after the fingers' screen movement, bounded to a circle: each physics step the
// body's velocity carries it (a share of the way, or all of it) to the fingers' point.

#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class Camera;
class RigidBody;
class Transform;
}  // namespace engine

namespace Pinch {

class PinchDragTranslateRigidbody : public engine::Behaviour {
public:
    engine::FingerFilter Use;             // which fingers drive the body
    engine::Ref<engine::Camera> _camera;  // screen/world conversion; none: the main camera
    float damping = -1;                   // per second: how fast the velocity closes the gap; < 0: at once
    engine::Ref<engine::Transform> centerPos;  // the bounding circle's centre
    float radius = 10;                    // and its radius, world units
    bool isConstrain = false;             // written each frame by ConstrainController

    /// Whether a drag is under way (a finger is down).
    bool TargetSet() const { return targetSet; }

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    static void Describe(engine::TypeInfo<PinchDragTranslateRigidbody>& t);

private:
    engine::Camera* ResolveCamera();

    engine::Ref<engine::RigidBody> rb;
    bool targetSet = false;
    engine::Vector3 targetScreenPoint{0, 0, 0};
    bool reportedNoCamera = false;
};

}  // namespace Pinch
