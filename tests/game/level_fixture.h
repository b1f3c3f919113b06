#pragma once
// The real game booted headless, playing a small test level in place of the first start level.

#include <string>

#include "flow/flow_fixture.h"
#include "flow/managers/prefab_manager.h"
#include "flow/states/reset_state.h"

/// A short runway from z = 0 with the finish at `finishZ` and the clear-way volume before it. The
/// volume starts out covering the last 20 units (the level's acceleration distance): the first
/// frame within that distance reads what it gathered there, before the level first stretches it.
/// `children` adds child objects (JSON objects, each with a leading comma); `components` adds
/// components to the level's root (each with a leading comma).
inline std::string TestLevel(float finishZ, const std::string& children = "", const std::string& components = "") {
    const std::string fz = std::to_string(finishZ);
    return R"({
      "name": "TestLevel",
      "components": [ { "type": "Level", "startPosition": [0, 0, 0], "finish": { "ref": "Finish#Finish" },
                        "checkToFinish": { "ref": "ClearWay#TriggerCounter" },
                        "finishAcceleration": 2, "distanceAcceleration": 20 })" +
           components + R"( ],
      "children": [
        { "name": "Ground", "position": [0, -0.5, 20], "components": [ { "type": "BoxCollider", "size": [10, 1, 80] } ] },
        { "name": "Finish", "position": [0, 1, )" + fz + R"(], "components": [
            { "type": "BoxCollider", "isTrigger": true, "size": [9, 2, 1] }, { "type": "Finish" } ] },
        { "name": "ClearWay", "layer": "Trigger", "position": [0, 1, )" + std::to_string(finishZ - 10) +
           R"(], "scale": [1, 1, 20], "components": [
            { "type": "BoxCollider", "isTrigger": true, "size": [9, 2, 1] }, { "type": "TriggerCounter" } ] })" +
           children + R"(
      ] })";
}

/// Makes `json` the first start level and reloads: the game is idle on a fresh copy of it.
inline bool LoadTestLevel(FlowFixture& f, const std::string& json) {
    auto tmpl = f.World().Parse(json, "test_level.json");
    if (!tmpl) return false;
    Infrastructure::Managers::PrefabManager::instance(f.World().World())->StartLevels.at(0).tmpl = tmpl;
    f.Machine().Enter<Infrastructure::States::ResetState>();
    f.World().Step(1);  // the old copies go at the end of this frame
    return f.Level() && f.Level()->Object().Name() == "TestLevel";
}

/// Waits out the main screen's show animation, then taps to start.
inline void StartPlay(FlowFixture& f) {
    f.World().StepSeconds(1.0);
    f.TapOn("Canvas/MainScreen/StartArea");
}

/// An object with a kinematic body and a box, for pushing into triggers.
inline std::string Block(const std::string& name, const std::string& tag, const std::string& layer,
                         const std::string& position) {
    return R"({ "name": ")" + name + R"(", "tag": ")" + tag + R"(", "layer": ")" + layer + R"(", "position": )" +
           position + R"(, "components": [ { "type": "RigidBody", "isKinematic": true },
                           { "type": "BoxCollider", "size": [0.5, 0.5, 0.5] } ] })";
}
