#pragma once
// The explosive prop: a barrel with a fuse. A punch, a hit from another prop or a nearby
// explosion ignites it; it burns for `timeToExplosion` and explodes, pushing everything around it
// that an explosion can push (and igniting its explosive neighbours: a chain advances one fuse per
// link). Other objects and template bindings may ask it to ignite or explode on its next frame.

#include <cstdint>
#include <vector>

#include "engine/scene/type_registry.h"
#include "engine/core/event.h"
#include "engine/core/layer_mask.h"
#include "engine/scene/ref.h"
#include "game/props/prop_behaviour.h"

namespace engine {
class Collider;
class ParticleEffect;
class RigidBody;
}  // namespace engine

namespace Game::Props {

class ExplosionHitProp : public PropBehaviour {
public:
    /// Ordered: a prop only ever moves up.
    enum class State : int32_t { None = 0, Ignite = 1, Explode = 2 };

    engine::LayerMask layersToExplode;       // contact with these makes a burning prop explode at once
    float timeToExplosion = 1;               // fuse, seconds
    float explosionRadius = 4;               // world units
    float explosionMultiplier = 1;           // scales the force vectors handed to what is hit
    engine::Ref<engine::ParticleEffect> flame;  // on the prop itself, played at ignition
    engine::TemplateRef explosion;           // spawned at the explosion
    /// Raised when the prop ignites (template bindings, e.g. a BlinkMaterial's Ignition).
    engine::Event<> onIgnite;
    /// Raised when the prop explodes (e.g. bound to another prop's SendNext).
    engine::Event<> onExplode;

    /// Stores the level and sizes the explosion's search buffer to its `explosionBufferSize`.
    void Init(Level* level) override;
    /// True once an explosion reached the prop.
    bool IsHit() const override { return isHit; }

    /// Requests, honoured on the next frame: ignite; explode (igniting first); the next state.
    void SendIgnite();
    void SendExplode();
    void SendNext();

    /// Pushed by the arm only (no ignition).
    void Punch(engine::Collider& other) override;
    /// Ignites, then pushed by the arm.
    void HardPunch(engine::Collider& other) override;
    /// Collision punches and prop hits ignite.
    void Punch(const engine::Collision& collision) override;
    void HardPunch(const engine::Collision& collision) override { Punch(collision); }
    void PropPunch(const engine::Collision& collision) override { Punch(collision); }
    void EnemyHit(const engine::Collision&) override {}
    void PlayerHit(const engine::Collision&) override {}
    /// An explosion nearby: marks the prop hit, ignites it (a burning fuse keeps running) and
    /// gives it the impulse `force` × `explosionForce`.
    void Explode(engine::Vector3 force, engine::Vector3 epicenter, float radius) override;

    State CurrentState() const { return state; }
    State SendState() const { return sendState; }
    /// Seconds burnt since ignition.
    float Timer() const { return timer; }
    /// Slots of the explosion's search buffer (0 before `Init`).
    size_t BufferSize() const { return buffer.size(); }

    void Awake() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

    static void Describe(engine::TypeInfo<ExplosionHitProp>& t);

private:
    void Ignite();
    /// Explodes a burning prop: pushes what is around, feedback, effect, then destroys itself.
    void Explode();
    void SendersCheck();

    engine::Ref<engine::RigidBody> rb;
    State state = State::None;
    State sendState = State::None;
    float timer = 0;
    std::vector<engine::Collider*> buffer;  // sized once in Init; reused by every explosion
    bool isHit = false;
};

}  // namespace Game::Props
