#pragma once
// The runner: once the player is in range it runs along its own facing at a constant speed while
// turning towards the player, so it charges along a curve.

#include "game/enemies/enemy_behaviour.h"

namespace engine {
class Transform;
}

namespace Game::Enemies {

class EnemyRun : public EnemyBehaviour {
public:
    float speed = 0;                        // world units per second
    float rotateLerp = 0;                   // degrees per second
    float distanceToPlayer = 0;             // world units: range
    engine::Ref<engine::Transform> target;  // the player's transform, set by Init

    /// Stores the level, sets up the living body and finds the player.
    void Init(Level* level) override;
    /// Stops acting and running.
    void StopGame() override;
    /// Sets the run flag and the animator's "isRun".
    void StartRun();
    void StopRun();
    /// Runs while the player is within range; not once knocked out.
    void CalculateDistance();
    /// Turns towards the player by at most `rotateLerp` degrees per second of physics time.
    void RotateToTarget();
    /// Sets the root body's whole velocity to the runner's forward axis × `speed`.
    void MoveToTarget();
    bool IsRun() const { return isRun; }

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Describe(engine::TypeInfo<EnemyRun>& t);

private:
    bool isRun = false;
};

}  // namespace Game::Enemies
