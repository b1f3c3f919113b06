#pragma once
// Small builders and a contact recorder shared by the physics tests.

#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "test_world.h"

namespace physics_test {

using namespace engine;

/// Records every contact callback of its object, with the physics step it arrived in.
class ContactLog : public Behaviour {
public:
    struct Entry {
        std::string what;   // "TriggerEnter", "CollisionStay", ...
        std::string other;  // the other collider's object name
        int64_t step = 0;
        Vector3 impulse{0.0f};
        int contacts = 0;
        Vector3 firstNormal{0.0f};
    };
    std::vector<Entry> entries;

    void OnTriggerEnter(Collider& c) override { Add("TriggerEnter", c); }
    void OnTriggerStay(Collider& c) override { Add("TriggerStay", c); }
    void OnTriggerExit(Collider& c) override { Add("TriggerExit", c); }
    void OnCollisionEnter(const Collision& c) override { Add("CollisionEnter", c); }
    void OnCollisionStay(const Collision& c) override { Add("CollisionStay", c); }
    void OnCollisionExit(const Collision& c) override { Add("CollisionExit", c); }

    /// The event names involving `other`, in order.
    std::vector<std::string> With(const std::string& other) const {
        std::vector<std::string> out;
        for (const auto& e : entries) {
            if (e.other == other) out.push_back(e.what);
        }
        return out;
    }
    /// Step of the first event named `what`, or -1.
    int64_t FirstStep(const std::string& what) const {
        for (const auto& e : entries) {
            if (e.what == what) return e.step;
        }
        return -1;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& e : entries) n += e.what == what;
        return n;
    }

private:
    int64_t Step() const { return GetWorld().Get<PhysicsWorld>().StepCount(); }
    void Add(const char* what, Collider& c) { entries.push_back({what, c.Name(), Step()}); }
    void Add(const char* what, const Collision& c) {
        Entry e{what, c.collider->Name(), Step(), c.impulse, c.ContactCount()};
        if (c.ContactCount() > 0) e.firstNormal = c.GetContact(0).normal;
        entries.push_back(e);
    }
};

enum class Motion { Static, Kinematic, Dynamic };

/// An object with a box collider (and a body unless static) at `position`.
inline SceneObject& Box(TestWorld& tw, const std::string& name, const Vector3& position, const Vector3& size,
                        Motion motion = Motion::Dynamic, bool trigger = false, float mass = 1.0f) {
    SceneObject& o = tw.Create(name);
    o.GetTransform().SetPosition(position);
    if (motion != Motion::Static) {
        auto& rb = o.AddComponent<RigidBody>();
        rb.SetMass(mass);
        rb.SetKinematic(motion == Motion::Kinematic);
    }
    auto& box = o.AddComponent<BoxCollider>();
    box.SetSize(size);
    box.SetTrigger(trigger);
    return o;
}

inline SceneObject& Sphere(TestWorld& tw, const std::string& name, const Vector3& position, float radius,
                           Motion motion = Motion::Dynamic, bool trigger = false, float mass = 1.0f) {
    SceneObject& o = tw.Create(name);
    o.GetTransform().SetPosition(position);
    if (motion != Motion::Static) {
        auto& rb = o.AddComponent<RigidBody>();
        rb.SetMass(mass);
        rb.SetKinematic(motion == Motion::Kinematic);
    }
    auto& s = o.AddComponent<SphereCollider>();
    s.SetRadius(radius);
    s.SetTrigger(trigger);
    return o;
}

/// A flat static ground whose top is at y = 0.
inline SceneObject& Ground(TestWorld& tw) { return Box(tw, "Ground", Vector3(0, -0.5f, 0), Vector3(40, 1, 40), Motion::Static); }

/// One frame holding exactly one physics step of the project's length.
inline void StepOnce(TestWorld& tw, int steps = 1) {
    for (int i = 0; i < steps; ++i) tw.Step(1, tw.Time().fixedDeltaTime);
}

}  // namespace physics_test
