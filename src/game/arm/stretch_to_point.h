#pragma once
// A visual segment that reaches from its parent's origin to a point: the rubber of the arm
// between the elbow and the glove, however far the glove has slid out.

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {
template <class T> class TypeInfo;
class Transform;
}  // namespace engine

class StretchToPoint : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> end;  // the point the segment reaches to
    float restLength = 2;   // length of the segment's mesh along its local +Y at scale 1
    float width = 1;        // the segment's local X and Z scale

    void LateUpdate() override;
    /// Places, turns and stretches the segment now (LateUpdate calls it).
    void Stretch();

    static void Describe(engine::TypeInfo<StretchToPoint>& t);
};
