#pragma once
// Drags the fist's target after the pointer, within a reach around the shoulder, at a fixed height.

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class Transform;
struct Finger;
}  // namespace engine

class PunchArm;

namespace Game {

class PunchController : public engine::Behaviour {
public:
    /// Height (world y) the target is put at after every drag step.
    static constexpr float kDragHeight = 1.45f;

    engine::Ref<engine::Transform> Center;  // centre of the reach (the shoulder)
    engine::Ref<PunchArm> Arm;              // the fist, kept at the world's identity rotation
    float DragSpeed = 15;                   // world units per second towards the pointer's point
    float DistanceLimit = 14.25f;           // reach radius around Center, world units

    /// Hook for a pointer button event: starts a drag when `a` is true.
    void OnClickDown(bool a);
    /// Hook for a pointer event: one drag step, whatever `a` is.
    void OnClick(bool a);

    /// The main camera's world point under the pointer, at the drag's screen depth.
    engine::Vector3 GetMouseWorldPosition() const;

    void OnEnable() override;
    void FixedUpdate() override;

    static void Describe(engine::TypeInfo<PunchController>& t);

private:
    void TryStartDrag();
    void Drag();

    float mouseZCoord = 0;
    engine::Vector3 mouseOffset{0, 0, 0};
};

}  // namespace Game
