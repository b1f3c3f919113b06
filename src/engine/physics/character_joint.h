#pragma once
// A ball-and-socket joint with swing and twist limits, for ragdoll bones: it ties the body on
// its object to `connectedBody`. Bodies joined by joints (directly or through a chain) form one
// ragdoll, and the colliders of one ragdoll never collide with each other.
//
// The joint's frame sits at `anchor` (object-local) with `axis` as the twist axis and
// `swingAxis` as the first swing axis; it is taken from the poses the two bodies have when the
// joint is built (the bones' current pose is the rest pose). Angles in degrees.

#include <memory>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

namespace engine {

template <class T> class TypeInfo;
class RigidBody;

namespace detail {
struct JointState;
class PhysicsImpl;
}  // namespace detail

class CharacterJoint : public Component {
public:
    CharacterJoint();
    ~CharacterJoint() override;

    Ref<RigidBody> connectedBody;
    Vector3 anchor{0.0f};              // object-local point
    Vector3 axis{1.0f, 0.0f, 0.0f};    // object-local twist axis
    Vector3 swingAxis{0.0f, 1.0f, 0.0f};
    float lowTwistLimit = -20.0f;      // degrees, twist about `axis`
    float highTwistLimit = 70.0f;
    float swing1Limit = 40.0f;         // degrees, swing about `swingAxis`
    float swing2Limit = 40.0f;         // degrees, swing about the third axis

    /// True while the joint acts (both bodies in physics).
    bool IsBuilt() const;
    /// Rebuilds the joint from the current settings and poses (call after changing fields at run time).
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeInfo<CharacterJoint>& t);

private:
    friend class detail::PhysicsImpl;
    std::unique_ptr<detail::JointState> state_;
};

}  // namespace engine
