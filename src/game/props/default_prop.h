#pragma once
// The plain prop: a crate that flies when punched and gives feedback at most once per shared
// cooldown, however many crates are struck at once.

#include "engine/scene/type_registry.h"
#include "engine/scene/ref.h"
#include "game/props/prop_behaviour.h"

namespace engine {
class RigidBody;
}
namespace Services::Timer {
class Timer;
}

namespace Game::Props {

class DefaultProp : public PropBehaviour {
public:
    /// Name of the feedback timer every default prop shares.
    static constexpr const char* FeedbackTimerName = "PropsFeedback";

    engine::TemplateRef punch;       // effect spawned for light punches
    engine::TemplateRef heavyPunch;  // effect spawned for hard punches by collision

    /// Stores the level and obtains the shared feedback timer (creating it on first use).
    void Init(Level* level) override;
    /// True once an explosion pushed the prop.
    bool IsHit() const override { return isHit; }

    void Punch(engine::Collider& other) override;
    void HardPunch(engine::Collider& other) override;
    void Punch(const engine::Collision& collision) override;
    void HardPunch(const engine::Collision& collision) override;
    void PropPunch(const engine::Collision&) override {}
    void EnemyHit(const engine::Collision&) override {}
    void PlayerHit(const engine::Collision&) override {}
    /// Releases a fixed prop, marks it hit and takes an explosion force of ‖force‖ × `explosionForce`.
    void Explode(engine::Vector3 force, engine::Vector3 epicenter, float radius) override;

    /// The shared feedback timer, or null before `Init`.
    Services::Timer::Timer* FeedbackTimer() const { return timer.Get(); }

    void Awake() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

    static void Describe(engine::TypeInfo<DefaultProp>& t);

private:
    /// True (and the timer started) when the shared cooldown is idle.
    bool TakeFeedback();
    void LightFeedback(const engine::Vector3& at);

    engine::Ref<engine::RigidBody> rb;
    engine::Ref<Services::Timer::Timer> timer;
    bool isHit = false;
};

}  // namespace Game::Props
