#pragma once
// The lagging wobble of one arm segment: a point that trails the segment, overshoots and tilts it.

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class Transform;
}  // namespace engine

class Stabilizer : public engine::Behaviour {
public:
    float mass = 1;  // how far the point lags and how much the segment tilts (set by ArmElastic)
    engine::Ref<engine::Transform> _movePart;  // the segment that is tilted

    void OnEnable() override;
    void Update() override;

    static void Describe(engine::TypeInfo<Stabilizer>& t);

private:
    engine::Vector3 stabPOS{0, 0, 0};
    engine::Vector3 stabVEL{0, 0, 0};
    engine::Ref<engine::Transform> _root;
};
