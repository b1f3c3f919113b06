#pragma once
// One pre-cut piece of a breakable wall. It waits inside the intact wall, becomes a free body
// when the wall breaks, stays visible for `_fadeToDelay` seconds after its first impact, fades
// out over 2.5 s and is destroyed 0.1 s after that.

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/tween.h"
#include "game/props/i_explosive.h"

namespace engine {
template <class T> class TypeInfo;
class Collider;
class RigidBody;
class MeshRenderer;
}  // namespace engine

class FractureWall;

class Fracture : public engine::Behaviour, public Game::IExplosive {
public:
    /// Seconds of the fade itself, and from the fade's end to the piece's destruction.
    static constexpr float kFadeSeconds = 2.5f;
    static constexpr float kDestroyAfterFadeSeconds = 0.1f;

    float explosionForce = 1;  // scales explosion forces received by the piece

    /// Sets the wall this piece belongs to (Awake finds it on this object or a parent).
    void Init(FractureWall* owner);
    /// Breaks the wall (nothing when it is already broken), then the piece takes the physics
    /// explosion force of strength |force| × `explosionForce` from `epicenter` within `radius`.
    void Explode(engine::Vector3 force, engine::Vector3 epicenter, float radius) override;

    engine::RigidBody* Rb() const { return rb.Get(); }
    engine::Collider* GetCollider() const { return collider.Get(); }
    FractureWall* Wall() const { return wall.Get(); }
    /// True from the piece's first impact on (its fade is under way).
    bool IsFading() const { return _isDestroying; }
    /// The running fade (invalid before the first impact).
    const engine::Tween& FadeTween() const { return tween; }

    void Awake() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnDestroy() override;

    static void Describe(engine::TypeInfo<Fracture>& t);

private:
    void StartFade();

    float _fadeToDelay = 3;  // seconds fully visible after the first impact
    engine::Ref<FractureWall> wall;
    engine::Ref<engine::RigidBody> rb;
    engine::Ref<engine::Collider> collider;
    engine::Ref<engine::MeshRenderer> meshRenderer;
    engine::Tween tween;
    engine::Tween destroyCall;
    bool _isDestroying = false;
};
