// The speed controller's hysteresis: acceleration starts only when both zones are empty and stops
// only when something is in the inner zone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene_object.h"
#include "game/player/player.h"
#include "game/player/speed_controller.h"
#include "test_world.h"

using Game::SpeedController;

namespace {
// The outer zone spans z from 5 to 15 and the inner one from 1 to 5. They meet at z = 5 without
// overlapping, so the small blocker can occupy one without the other. It carries a kinematic body,
// so it stays where the test puts it.
constexpr const char* kRunner = R"({
  "name": "Setup",
  "children": [
    { "name": "Runner", "components": [
        { "type": "Animator" },
        { "type": "RagDollController" },
        { "type": "Player", "defaultSpeed": 5, "animator": { "ref": "Runner#Animator" },
          "ragDollController": { "ref": "Runner#RagDollController" } },
        { "type": "SpeedController", "player": { "ref": "Runner#Player" }, "multiplier": 2,
          "externalCounter": { "ref": "Runner/Outer#TriggerCounter" }, "internalCounter": { "ref": "Runner/Inner#TriggerCounter" } } ],
      "children": [
        { "name": "Outer", "position": [0, 0, 10], "components": [
            { "type": "BoxCollider", "isTrigger": true, "size": [4, 2, 10] }, { "type": "TriggerCounter" } ] },
        { "name": "Inner", "position": [0, 0, 3], "components": [
            { "type": "BoxCollider", "isTrigger": true, "size": [4, 2, 4] }, { "type": "TriggerCounter" } ] } ] },
    { "name": "Blocker", "position": [50, 0, 0], "components": [
        { "type": "RigidBody", "isKinematic": true }, { "type": "SphereCollider", "radius": 0.3 } ] }
  ] })";

enum class Where { Away, Outer, Inner };

// With its radius of 0.3 the blocker reaches z 11.7 to 12.3 in the outer zone and 2.7 to 3.3 in
// the inner one, clear of the shared border. Away is also where it is spawned.
engine::Vector3 Spot(Where w) {
    switch (w) {
        case Where::Outer: return {0, 0, 12};
        case Where::Inner: return {0, 0, 3};
        case Where::Away: break;
    }
    return {50, 0, 0};
}
}  // namespace

TEST(SpeedController, AcceleratesWhenBothZonesAreEmptyAndStopsOnlyForTheInnerZone) {
    // The two cases that end in the outer zone expect different states, because there the result
    // depends on what came before. Hence a path for each case instead of a single position.
    const struct {
        const char* name;
        std::vector<Where> path;  // where the blocker stands, a few steps each
        SpeedController::State expected;
    } cases[] = {
        {"both empty", {Where::Away}, SpeedController::State::Accelerate},
        {"inner occupied", {Where::Inner}, SpeedController::State::Default},
        {"accelerating, then outer only: keeps accelerating", {Where::Away, Where::Outer}, SpeedController::State::Accelerate},
        {"at default, then outer only: stays at default", {Where::Inner, Where::Outer}, SpeedController::State::Default},
        {"inner cleared", {Where::Inner, Where::Away}, SpeedController::State::Accelerate},
        {"accelerating, then inner", {Where::Away, Where::Inner}, SpeedController::State::Default},
    };
    // The controller remembers its state, so a shared world would let one case decide the next.
    for (const auto& c : cases) {
        TestWorld w;
        engine::SceneObject* root = w.Spawn(kRunner);
        ASSERT_NE(root, nullptr);
        engine::SceneObject& runner = root->GetTransform().Find("Runner")->Object();
        auto* controller = runner.GetComponent<SpeedController>();
        auto* player = runner.GetComponent<Game::Player>();
        engine::Transform* blocker = root->GetTransform().Find("Blocker");
        for (Where where : c.path) {
            blocker->SetPosition(Spot(where));
            // The steps let the zones register the blocker leaving and arriving before it moves
            // on. Without them an intermediate stop would go unnoticed, and the path would count
            // for no more than its last position.
            w.Step(4, float(w.Time().fixedDeltaTime));  // four physics steps
        }
        SCOPED_TRACE(c.name);
        EXPECT_EQ(controller->CurrentState(), c.expected);
        // The 2 is the multiplier given to the controller in kRunner; at default the player's
        // multiplier has to be back at 1. This shows that the state reaches the player and is not
        // just kept in the controller.
        EXPECT_FLOAT_EQ(player->SpeedMultiplier(), c.expected == SpeedController::State::Accelerate ? 2.0f : 1.0f);
    }
}
