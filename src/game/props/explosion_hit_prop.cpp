/*
 * Runs a fuse that moves from None through Ignite to Explode, and delivers the blast at its end.
 * The Send methods only raise sendState; Update turns that request into a transition before it
 * advances the timer, while punches, contacts and neighbouring blasts call Ignite directly. The
 * private Explode searches a sphere into the buffer, hands a force to the explosive components it
 * finds and then destroys the object. Awake supplies the body and Init the level and buffer:
 * without them pushes and feedback are skipped and the search has no slots to fill.
 */
#include "game/props/explosion_hit_prop.h"

#include <span>

#include "engine/physics/physics.h"
#include "engine/render/particle_effect.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/arm/punch_arm.h"
#include "game/camera/camera_shaker.h"
#include "game/level.h"
#include "services/audio/audio_service.h"
#include "services/haptic/haptic_service.h"
#include "services/utils/layer_utils.h"

namespace Game::Props {

void ExplosionHitProp::Describe(engine::TypeInfo<ExplosionHitProp>& t) {
    t.Base<PropBehaviour>();
    t.Field("layersToExplode", &ExplosionHitProp::layersToExplode);
    t.Field("timeToExplosion", &ExplosionHitProp::timeToExplosion);
    t.Field("explosionRadius", &ExplosionHitProp::explosionRadius);
    t.Field("explosionMultiplier", &ExplosionHitProp::explosionMultiplier);
    t.Field("flame", &ExplosionHitProp::flame);
    t.Field("explosion", &ExplosionHitProp::explosion);
    t.Field("onIgnite", &ExplosionHitProp::onIgnite);
    t.Field("onExplode", &ExplosionHitProp::onExplode);
    t.Method("SendIgnite", &ExplosionHitProp::SendIgnite);
    t.Method("SendExplode", &ExplosionHitProp::SendExplode);
    t.Method("SendNext", &ExplosionHitProp::SendNext);
}
ENGINE_REGISTER_COMPONENT(ExplosionHitProp)

void ExplosionHitProp::Awake() {
    rb = GetComponent<engine::RigidBody>();
    state = State::None;
    sendState = State::None;
    timer = 0;
}

void ExplosionHitProp::Init(Level* value) {
    level = value;
    // The one allocation of the search: every explosion of this prop reuses it.
    const int size = value ? value->explosionBufferSize : 0;
    // Clamped before the cast, because a negative int turned into size_t would ask for an enormous
    // buffer.
    buffer.assign(size_t(size > 0 ? size : 0), nullptr);
}

void ExplosionHitProp::SendIgnite() {
    // Only ever raises the request, so an ignite asked for after SendExplode in the same frame
    // does not cancel the explosion.
    if (sendState < State::Ignite) sendState = State::Ignite;
}

void ExplosionHitProp::SendExplode() { sendState = State::Explode; }

void ExplosionHitProp::SendNext() {
    // The next state after the one the prop is in now, not after the last request: two requests
    // within one frame ask for the same step.
    if (state == State::None) {
        if (sendState < State::Ignite) sendState = State::Ignite;
    } else if (state == State::Ignite) {
        sendState = State::Explode;
    }
}

void ExplosionHitProp::Update() {
    // Requests come first, so a prop lit by one already burns this frame's deltaTime below, and
    // one that exploded skips the fuse.
    SendersCheck();
    if (state == State::Ignite) {
        timer += GetWorld().GetTime().deltaTime;
        // Strictly greater: with a fuse of 1 s and frames of 0.25 s, the fourth frame brings the
        // timer to exactly 1 and the fifth explodes.
        if (timer > timeToExplosion) Explode();
    }
}

void ExplosionHitProp::SendersCheck() {
    // sendState is not cleared once honoured. This comparison makes it inert instead, as it does a
    // request the prop has already overtaken by other means.
    if (state >= sendState) return;
    if (sendState == State::Ignite) {
        Ignite();
    } else if (sendState == State::Explode) {
        // Explode refuses a prop that is not burning, so an unlit one passes through Ignite first
        // and raises onIgnite as well as onExplode.
        if (state != State::Ignite) Ignite();
        Explode();
    }
}

void ExplosionHitProp::Ignite() {
    if (state != State::None) return;
    // Set before the event below, so a listener that leads back here finds the prop already lit
    // and ignition runs once.
    state = State::Ignite;
    if (auto* audio = Audio()) audio->PlayIgnite();
    if (auto* haptic = Haptic()) haptic->LightImpact();
    if (flame) flame->Play();
    timer = 0;
    onIgnite.Invoke();
}

void ExplosionHitProp::Explode() {
    if (state != State::Ignite) return;
    // Moved on before the search because the prop's own collider can be among the hits: its public
    // Explode then calls Ignite, which returns, and no second blast starts.
    state = State::Explode;
    const engine::Vector3 centre = GetTransform().Position();
    auto& physics = GetWorld().Get<engine::PhysicsWorld>();
    // The buffer's size caps how many colliders one blast can reach.
    const int found = physics.OverlapSphereNonAlloc(centre, explosionRadius, std::span<engine::Collider*>(buffer),
                                                    engine::LayerMask::All(), engine::QueryTriggerInteraction::UseGlobal);
    for (int i = 0; i < found; ++i) {
        engine::SceneObject& hit = buffer[size_t(i)]->Object();
        // Not normalised, so the length carries the distance: an object 3 units away with a
        // multiplier of 2 receives a vector of length 6.
        const engine::Vector3 force = (hit.GetTransform().Position() - centre) * explosionMultiplier;
        // Index loop over the object's own components: no list is built, and what an Explode
        // adds to the object is not called by this explosion.
        const auto& components = hit.Components();
        const size_t count = components.size();
        for (size_t k = 0; k < count && k < components.size(); ++k) {
            engine::Component* c = components[k].get();
            if (c->IsDestroying()) continue;
            if (auto* target = dynamic_cast<IExplosive*>(c)) target->Explode(force, centre, explosionRadius);
        }
    }
    if (auto* audio = Audio()) audio->PlayExplosion();
    SpawnParticle(explosion, centre);
    if (auto* haptic = Haptic()) haptic->MediumImpact();
    onExplode.Invoke();
    if (CameraShaker* shaker = Shaker()) shaker->ShakeExplosion();
    GetWorld().Destroy(&Object());
}

void ExplosionHitProp::Explode(engine::Vector3 force, engine::Vector3, float) {
    isHit = true;
    Ignite();
    if (rb) rb->AddForce(force * explosionForce, engine::ForceMode::Impulse);
}

void ExplosionHitProp::Punch(engine::Collider& other) {
    if (const PunchArm* arm = FindPunchArm(other); arm && rb) PushByArm(*arm, *rb, 1.0f);
}

void ExplosionHitProp::HardPunch(engine::Collider& other) {
    const PunchArm* arm = FindPunchArm(other);
    if (!arm) return;
    Ignite();
    if (rb) PushByArm(*arm, *rb, 1.0f);
}

void ExplosionHitProp::Punch(const engine::Collision&) { Ignite(); }

void ExplosionHitProp::OnCollisionEnter(const engine::Collision& collision) {
    // An unlit prop may be ignited by Hit. Returning here keeps that same contact from also
    // setting it off through layersToExplode.
    if (state != State::Ignite) {
        Hit(collision);
        return;
    }
    const engine::SceneObject* other = collision.collider ? &collision.collider->Object() : nullptr;
    // Decided before Hit, whose reactions reach into the other object, so the layer that counts is
    // the one it had on contact.
    const bool explodes = other && Libs::LayerUtils::Contains(layersToExplode, other->Layer());
    Hit(collision);
    if (explodes) Explode();
}

void ExplosionHitProp::OnTriggerEnter(engine::Collider& other) { Hit(other); }
// Repeats while the arm stays inside: ignition happens once, but the push is applied again on each
// call whose arm speed passes a threshold.
void ExplosionHitProp::OnTriggerStay(engine::Collider& other) { Hit(other); }

}  // namespace Game::Props
