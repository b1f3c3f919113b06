#include "game/arm/spring_follow.h"

#include "engine/scene/type_registry.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/tween/tween.h"

namespace Game {

void SpringFollow::Describe(engine::TypeInfo<SpringFollow>& t) {
    t.Field("Target", &SpringFollow::Target);
    t.Field("Follower", &SpringFollow::Follower);
    t.Field("ForearmFake", &SpringFollow::ForearmFake);
    t.Field("targetLookAt", &SpringFollow::targetLookAt);
    t.Field("Stiffness", &SpringFollow::Stiffness);
    t.Field("Damping", &SpringFollow::Damping);
    t.Field("Mass", &SpringFollow::Mass);
}
ENGINE_REGISTER_COMPONENT(SpringFollow)

void SpringFollow::Start() {
    // The call may outlive this component: it holds a handle that reads null once it is gone.
    engine::Ref<SpringFollow> self(this);
    GetWorld().Get<engine::Tweens>().DelayedCall(kStartDelay, [self] {
        if (SpringFollow* s = self.Get()) s->BeginSpring();
    });
}

void SpringFollow::BeginSpring() {
    canSpring = true;
    // The spring starts at rest: the target is put where the follower is.
    if (Target && Follower) Target->SetPosition(Follower->Position());
}

void SpringFollow::FixedUpdate() {
    const float dt = GetWorld().GetTime().fixedDeltaTime;
    if (canSpring && Follower && Mass > 0) {
        const engine::Vector3 f = -Stiffness * (Follower->Position() - desiredPosition) - Damping * velocity;
        velocity += f / Mass * dt;
        Follower->SetPosition(Follower->Position() + velocity * dt);
    }
    if (Target) desiredPosition = Target->Position();
}

void SpringFollow::Update() {
    if (ForearmFake && targetLookAt) ForearmFake->LookAt(targetLookAt->Position(), engine::Vec3::up);
}

}  // namespace Game
