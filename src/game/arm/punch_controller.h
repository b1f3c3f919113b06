#pragma once
// Drags the fist's target to the point of the ground plane under the finger, at the fist's height,
// within a reach around the shoulder; lets it spring back beside the character when the finger lifts.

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
    /// Height (world y) of the fist at rest; the height controller moves it from there.
    static constexpr float kDragHeight = 1.45f;

    engine::Ref<engine::Transform> Center;  // centre of the reach (the shoulder)
    engine::Ref<PunchArm> Arm;              // the fist, kept at the world's identity rotation
    float DragSpeed = 15;                   // world units per second towards the pointer's point
    float DistanceLimit = 14.25f;           // reach radius around Center, world units

    /// Hook for a pointer button event: starts a drag when `a` is true.
    void OnClickDown(bool a);
    /// Hook for a pointer event: one drag step towards the pointer, whatever `a` is.
    void OnClick(bool a);

    /// The world point under the pointer on the horizontal plane at the target's height (or, when
    /// the pointer looks above the horizon, the farthest point of the reach straight ahead of it).
    engine::Vector3 GetMouseWorldPosition() const;
    /// Whether a finger is dragging the target.
    bool Dragging() const { return dragging; }

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void FixedUpdate() override;

    static void Describe(engine::TypeInfo<PunchController>& t);

private:
    void TryStartDrag();
    void Drag();

    /// Moves the target towards `goal` (clamped to the reach) by at most DragSpeed × the frame
    /// time, keeping its height.
    void MoveTowardsGoal(engine::Vector3 goal);

    float mouseZCoord = 0;                 // screen depth of the target at the press
    engine::Vector3 mouseOffset{0, 0, 0};  // kept zero: the target goes under the finger
    engine::Vector3 restLocal{0, 0, 0};    // the target's rest position in its parent's frame
    bool dragging = false;
};

}  // namespace Game
