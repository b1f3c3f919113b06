// Programmer errors in the object model stop a test build with what was expected.

#include <gtest/gtest.h>

#include "engine/core/assert.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "test_world.h"

using namespace engine;

namespace {
class Ping;
class Pong : public System {
public:
    explicit Pong(World& w);
};
// Ping and Pong each ask for the other while being built.
class Ping : public System {
public:
    explicit Ping(World& w) : System(w) { w.Get<Pong>(); }
};
Pong::Pong(World& w) : System(w) { w.Get<Ping>(); }

class Plain : public Behaviour {};
}  // namespace

TEST(ProgrammerErrorDeathTest, SystemsWhoseConstructorsAskForEachOtherStopWithTheChain) {
    TestWorld w;
    EXPECT_DEATH(w.World().Get<Ping>(), "world.cpp:[0-9]+: assertion failed: .*the system .*Ping is asked for while "
                                        "it is being built: .*Ping -> .*Pong -> .*Ping");
    SetAssertsFatal(false);  // stops even where assertions only log: nothing could go on
    EXPECT_DEATH(w.World().Get<Pong>(), "Pong -> .*Ping -> .*Pong");
    SetAssertsFatal(true);
}

TEST(ProgrammerErrorDeathTest, ARequiredComponentTheObjectLacks) {
    TestWorld w;
    SceneObject& o = w.Create("Bare");
    Plain& plain = o.AddComponent<Plain>();
    EXPECT_EQ(&o.GetRequiredComponent<Plain>(), &plain);
    EXPECT_DEATH(plain.GetRequiredComponent<Camera>(), "assertion failed: .*'Bare' has no engine::Camera component");
}
