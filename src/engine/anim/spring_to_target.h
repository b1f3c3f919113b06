#pragma once
// Spring animation: springs its object's position towards a world point.

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

template <class T> class TypeInfo;

/// Moves its object towards the point last given to `SpringTo` as a damped spring would,
/// keeping its velocity between frames and from one target to the next, and comes to rest on
/// the point. Stiffness and damping are per unit of mass: the default pair is a little under
/// critical damping, so a far jump overshoots slightly and settles in about half a second.
class SpringToTarget3D : public Behaviour {
public:
    float stiffness = 150;  // acceleration per unit of distance (1 / s²)
    float damping = 20;     // acceleration per unit of velocity (1 / s)

    /// Springs towards `worldPoint` from where the object is now, with its current velocity.
    void SpringTo(const Vector3& worldPoint);
    /// Stops the spring where the object is.
    void Stop();
    /// True while the object is on its way (or swinging about the point).
    bool IsSpringing() const { return springing_; }
    const Vector3& Target() const { return target_; }
    /// Units per second.
    const Vector3& Velocity() const { return velocity_; }

    void Update() override;

    static void Describe(TypeInfo<SpringToTarget3D>& t);

private:
    Vector3 target_{0, 0, 0};
    Vector3 velocity_{0, 0, 0};
    bool springing_ = false;
};

}  // namespace engine
