#pragma once
// The real game booted headless on a small test level holding copies of the real enemy
// templates, and a stand-in fist: a kinematic body with the arm's trigger and a real PunchArm.

#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/scene_object.h"
#include "game/arm/punch_arm.h"
#include "game/enemies/bone.h"
#include "game/enemies/enemy_behaviour.h"
#include "game/level_fixture.h"

/// One enemy of a test level: a template ("enemies/standing"), where it stands and its yaw.
struct EnemyAt {
    std::string kind;
    engine::Vector3 position;
    float yawDegrees = 180;  // facing the oncoming character
};

inline std::string EnemyChildren(const std::vector<EnemyAt>& enemies) {
    std::string out;
    for (size_t i = 0; i < enemies.size(); ++i) {
        const auto& e = enemies[i];
        out += R"(, { "instance": "enemies/)" + e.kind + R"(", "name": "Enemy)" + std::to_string(i) +
               R"(", "position": [)" + std::to_string(e.position.x) + ", " + std::to_string(e.position.y) + ", " +
               std::to_string(e.position.z) + R"(], "rotation": [0, )" + std::to_string(e.yawDegrees) + ", 0] }";
    }
    return out;
}

class EnemyLevel {
public:
    /// Loads a runway whose finish is at z = 60 with `enemies` on it; the game is idle on it.
    explicit EnemyLevel(const std::vector<EnemyAt>& enemies, const std::string& extraChildren = "") {
        loaded_ = LoadTestLevel(f, TestLevel(60, EnemyChildren(enemies) + extraChildren));
        f.World().Step(2);
    }
    bool Loaded() const { return loaded_; }

    Game::Enemies::EnemyBehaviour* Enemy(size_t index) {
        const auto& all = f.Level()->GetEnemies();
        return index < all.size() ? all[index] : nullptr;
    }
    template <class T> T* EnemyAs(size_t index) { return dynamic_cast<T*>(Enemy(index)); }

    /// A fist: kinematic body, arm trigger and a PunchArm, on the fist trigger's layer. Disabled, its
    /// PunchArm keeps the motion a test writes into it instead of measuring its own.
    PunchArm& Fist(const engine::Vector3& at, bool measure = true) {
        engine::SceneObject& o = f.World().Create("Fist");
        o.SetLayer(f.World().World().Project().NameToLayer("ArmTrigger"));
        o.GetTransform().SetPosition(at);
        auto& rb = o.AddComponent<engine::RigidBody>();
        rb.SetKinematic(true);
        rb.SetUseGravity(false);
        auto& col = o.AddComponent<engine::SphereCollider>();
        col.SetTrigger(true);
        col.SetRadius(0.4f);
        auto& arm = o.AddComponent<PunchArm>();
        if (!measure) arm.SetEnabled(false);
        return arm;
    }

    std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const auto& p : f.World().World().Get<engine::AudioSystem>().Recorder()->Plays()) out.emplace_back(p.clip);
        return out;
    }

    FlowFixture f;

private:
    bool loaded_ = false;
};

/// The bones' bodies of an enemy.
inline std::vector<engine::RigidBody*> BoneBodies(Game::Enemies::EnemyBehaviour& enemy) {
    std::vector<engine::RigidBody*> out;
    for (const auto& b : enemy.bones) out.push_back(b->Rb());
    return out;
}
