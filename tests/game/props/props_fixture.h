#pragma once
// The real game booted headless on a small test level, with the real prop templates placed in it
// and the real character's fist to strike them with.

#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/haptics/haptics.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "game/arm/punch_arm.h"
#include "game/level_fixture.h"
#include "services/dynamic_objects/dynamic_objects.h"

/// A copy of `tmpl` placed in a level at `position` ("[x, y, z]"), with `set` overrides (the
/// inside of an instance's "set" object, or empty).
inline std::string Place(const std::string& tmpl, const std::string& position, const std::string& set = "") {
    std::string s = R"(, { "instance": ")" + tmpl + R"(", "position": )" + position;
    if (!set.empty()) s += R"(, "set": { )" + set + " }";
    return s + " }";
}

class PropsFixture {
public:
    /// Boots the game idle on a test level whose finish lies at z = 60, with `children` (leading
    /// commas, as `Place` writes them) in it.
    explicit PropsFixture(const std::string& children = "") {
        ok = LoadTestLevel(f, TestLevel(60, children));
        audio = f.World().World().Get<engine::AudioSystem>().Recorder();
        haptics = f.World().World().Get<engine::HapticsSystem>().Recorder();
    }

    engine::World& World() { return f.World().World(); }
    void Step(int frames = 1) { f.World().Step(frames); }
    void StepSeconds(double seconds) { f.World().StepSeconds(seconds); }
    Game::Level& Level() { return *f.Level(); }
    /// The object at `path` below the level's root ("Crate", "Row/Barrel").
    engine::SceneObject* InLevel(const std::string& path) {
        engine::Transform* t = f.Level()->GetTransform().Find(path);
        return t ? &t->Object() : nullptr;
    }
    template <class T> T* Get(const std::string& path) {
        engine::SceneObject* o = InLevel(path);
        return o ? o->GetComponent<T>() : nullptr;
    }
    /// A copy of a real template at `position`, handed the level as a shooter would.
    template <class T> T* Spawn(const std::string& tmpl, const engine::Vector3& position) {
        auto t = World().GetAssets().Load(tmpl);
        EXPECT_TRUE(t.Ok()) << t.Error();
        if (!t.Ok()) return nullptr;
        engine::SceneObject& o = World().Instantiate(*t.Value(), position, engine::QuatIdentity());
        T* c = o.GetComponent<T>();
        if (c) c->Init(&Level());
        return c;
    }

    /// The character's fist: its probe, its trigger and its solid "Punch" collider.
    PunchArm& Arm() { return *Find("Fist/Reach")->GetComponent<PunchArm>(); }
    engine::Collider& FistTrigger() { return *Find("Fist/Reach")->GetComponent<engine::SphereCollider>(); }
    engine::Collider& FistSolid() { return *Find("Fist/Punch")->GetComponent<engine::SphereCollider>(); }
    engine::Transform& FistTarget() { return Find("FistTarget")->GetTransform(); }
    engine::SceneObject* Find(const std::string& path) {
        engine::Transform* t = f.Player()->GetTransform().Find(path);
        return t ? &t->Object() : nullptr;
    }

    /// Clips played since the last call.
    std::vector<std::string> NewSounds() {
        std::vector<std::string> out;
        for (size_t i = soundsSeen; i < audio->Plays().size(); ++i) out.emplace_back(audio->Plays()[i].clip);
        soundsSeen = audio->Plays().size();
        return out;
    }
    /// Vibrations since the last call.
    std::vector<engine::HapticKind> NewVibrations() {
        std::vector<engine::HapticKind> out;
        for (size_t i = vibrationsSeen; i < haptics->Plays().size(); ++i) out.push_back(haptics->Plays()[i].kind);
        vibrationsSeen = haptics->Plays().size();
        return out;
    }
    /// Live members of a registry group.
    size_t Group(const std::string& key) {
        auto members = f.Service<Services::DynamicObjects::IDynamicObjects>().GetObjects(key);
        size_t n = 0;
        if (members) {
            for (engine::SceneObject* o : *members) n += o && !o->IsDestroying();
        }
        return n;
    }
    /// Lets the shared feedback cooldown run out.
    void WaitOutCooldown() { f.World().StepSeconds(0.25); }

    FlowFixture f;
    bool ok = false;
    engine::RecordingAudioBackend* audio = nullptr;
    engine::RecordingHaptics* haptics = nullptr;
    size_t soundsSeen = 0, vibrationsSeen = 0;
};

/// A collision as a contact callback would report it, with no contact points: the prop takes the
/// other collider's nearest point as the place of the hit.
inline engine::Collision CollisionWith(engine::Collider& other, const engine::Vector3& impulse) {
    engine::Collision c;
    c.collider = &other;
    c.rigidbody = other.AttachedRigidbody();
    c.object = &other.Object();
    c.impulse = impulse;
    return c;
}
