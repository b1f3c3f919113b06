#pragma once
// The running character: moves along world +Z while in play, animates, and collapses into a
// ragdoll and fails the level when an enemy or a bullet touches it.

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "services/service_types.h"

namespace engine {
template <class T> class TypeInfo;
class Animator;
}  // namespace engine

namespace Game {

class RagDollController;

class Player : public engine::Behaviour {
public:
    enum class PlayerState { Animated = 0, RagDoll = 1 };

    engine::Ref<RagDollController> ragDollController;
    float defaultSpeed = 5;     // units per second at multiplier 1
    float animMultiplier = 0.2f; // playback speed per unit of speed
    engine::Ref<engine::Animator> animator;
    bool IsImmortal = false;

    void Init(Infrastructure::IGameFactory* gameFactory);
    void StartGame();
    void StopGame();
    void Speed(float multiplier) { speedMultiplier = multiplier; }
    /// A bullet reached the body: fail whatever the state.
    void BulletHit();
    /// A prop hit the player: it neither pushes nor fails it.
    void PropHit(const engine::Vector3& force, const engine::Vector3& hitpoint);

    bool IsPlay() const { return isPlay; }
    /// Forward speed in units per second.
    float Velocity() const { return defaultSpeed * speedMultiplier; }
    /// Always world forward, whatever the character's rotation.
    engine::Vector3 Direction() const { return engine::Vector3(0, 0, 1); }
    PlayerState State() const { return state; }
    float SpeedMultiplier() const { return speedMultiplier; }

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Describe(engine::TypeInfo<Player>& t);

private:
    void FailPlayer();

    Infrastructure::IGameFactory* gameFactory = nullptr;
    PlayerState state = PlayerState::Animated;
    bool isPlay = false;
    float speedMultiplier = 1;
};

}  // namespace Game
