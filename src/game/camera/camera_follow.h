#pragma once
// The camera rig: follows the player at the level's offset and angle.

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class Transform;
}  // namespace engine

namespace Game {

class CameraShaker;
class CameraWorldBorders;

class CameraFollow : public engine::Behaviour {
public:
    engine::Ref<CameraShaker> shaker;
    engine::Ref<CameraWorldBorders> worldBorders;  // may be absent
    float smooth = 0.2f;  // share of the remaining distance covered each frame, 0 to 1
    bool lockX = false, lockY = false, lockZ = false;

    void Follow(engine::Transform* target) { following = target; }
    void Unfollow() { following.Reset(); }
    void SetOffset(const engine::Vector3& value) { offset = value; }
    void SetRotation(const engine::Vector3& eulerDegrees) { rotation = engine::Euler(eulerDegrees); }
    void SetRotation(const engine::Quaternion& value) { rotation = value; }
    /// Jumps to the follow pose at once.
    void Set();
    void UpdateBorders();
    engine::Transform* Following() const { return following.Get(); }

    void Update() override;

    static void Describe(engine::TypeInfo<CameraFollow>& t);

private:
    engine::Vector3 Target() const;
    engine::Ref<engine::Transform> following;
    engine::Vector3 offset{0, 0, 0};
    engine::Quaternion rotation{1, 0, 0, 0};
};

}  // namespace Game
