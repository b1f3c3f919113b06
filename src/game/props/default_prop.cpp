/*
 * Passes physics callbacks on to Hit and CheckEnemyHit, and supplies this prop's response to
 * punches and explosions. The trigger overloads of the punches give feedback and push the body;
 * the collision overloads give feedback only. Both draw on the cooldown timer that Init obtains,
 * while Awake fetches the body, without which pushes and explosions are skipped.
 */
#include "game/props/default_prop.h"

#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "game/arm/punch_arm.h"
#include "game/camera/camera_shaker.h"
#include "game/level.h"
#include "services/audio/audio_service.h"
#include "services/haptic/haptic_service.h"
#include "services/project_manager.h"
#include "services/timer/i_timer_service.h"
#include "services/timer/timer.h"

namespace Game::Props {

namespace {
// The project manager's own default, for a level built without the scene's managers.
constexpr float kDefaultFeedbackCooldownSeconds = 0.1f;
}  // namespace

void DefaultProp::Describe(engine::TypeInfo<DefaultProp>& t) {
    t.Base<PropBehaviour>();
    t.Field("punch", &DefaultProp::punch);
    t.Field("heavyPunch", &DefaultProp::heavyPunch);
}
ENGINE_REGISTER_COMPONENT(DefaultProp)

void DefaultProp::Awake() { rb = GetComponent<engine::RigidBody>(); }

void DefaultProp::Init(Level* value) {
    level = value;
    auto* manager = Infrastructure::Managers::ProjectManager::instance(GetWorld());
    // Seconds during which further feedback is held back.
    const float cooldown = manager ? manager->propsFeedbackCooldown : kDefaultFeedbackCooldownSeconds;
    // Not exclusive: the first prop creates the timer, every later one gets the same, so all
    // default props share one cooldown.
    if (Services::Timer::ITimerService* timers = value ? value->TimerService() : nullptr) {
        timer = timers->Create(FeedbackTimerName, cooldown, false, true);
    }
}

bool DefaultProp::TakeFeedback() {
    Services::Timer::Timer* t = timer.Get();
    // A true result also claims the cooldown, so call this once per hit and give the feedback
    // straight after. With a cooldown of 0.1 s, a crate struck at 0.00 s takes it and another
    // struck at 0.05 s stays silent. With no timer, as before Init, each call returns true.
    if (t && t->IsWork()) return false;
    if (t) t->StartTimer();
    return true;
}

void DefaultProp::LightFeedback(const engine::Vector3& at) {
    if (auto* audio = Audio()) audio->PlayHitProp();
    if (auto* haptic = Haptic()) haptic->LightImpact();
    SpawnParticle(punch, at);
}

void DefaultProp::Punch(engine::Collider& other) {
    const PunchArm* arm = FindPunchArm(other);
    if (!arm) return;
    if (TakeFeedback()) LightFeedback(other.GetTransform().Position());
    // Light punches always push, cooldown or not.
    if (rb) PushByArm(*arm, *rb, rb->Mass());
}

void DefaultProp::HardPunch(engine::Collider& other) {
    const PunchArm* arm = FindPunchArm(other);
    if (!arm) return;
    // A hard punch while the cooldown runs does nothing at all, not even the push.
    if (!TakeFeedback()) return;
    // A hard punch by trigger uses the light feedback; the heavy sound, camera shake and
    // heavyPunch effect belong to the collision overload.
    LightFeedback(other.GetTransform().Position());
    if (rb) PushByArm(*arm, *rb, rb->Mass());
}

void DefaultProp::Punch(const engine::Collision& collision) {
    if (!TakeFeedback()) return;
    LightFeedback(FirstContactPoint(collision, GetTransform().Position()));
}

void DefaultProp::HardPunch(const engine::Collision& collision) {
    if (!TakeFeedback()) return;
    if (auto* audio = Audio()) audio->PlayHeavyHitProp();
    if (CameraShaker* shaker = Shaker()) shaker->ShakePunch();
    if (auto* haptic = Haptic()) haptic->MediumImpact();
    SpawnParticle(heavyPunch, FirstContactPoint(collision, GetTransform().Position()));
}

void DefaultProp::Explode(engine::Vector3 force, engine::Vector3 epicenter, float radius) {
    if (!rb) return;
    // Must precede the force, because a kinematic body would not respond to it.
    rb->SetKinematic(false);
    isHit = true;
    // Only the length of `force` counts here, as the direction follows from the epicenter: (3, 0,
    // 4) with an explosionForce of 2 gives a strength of 10.
    rb->AddExplosionForce(engine::Magnitude(force) * explosionForce, epicenter, radius, 0, engine::ForceMode::Force);
}

void DefaultProp::OnCollisionEnter(const engine::Collision& collision) { Hit(collision); }
// A lasting collision goes to CheckEnemyHit instead of Hit, whereas a lasting trigger overlap
// calls Hit again each time.
void DefaultProp::OnCollisionStay(const engine::Collision& collision) { CheckEnemyHit(collision); }
void DefaultProp::OnTriggerEnter(engine::Collider& other) { Hit(other); }
void DefaultProp::OnTriggerStay(engine::Collider& other) { Hit(other); }

}  // namespace Game::Props
