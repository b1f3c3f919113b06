#pragma once
// A world for tests: headless, no devices, stepped by whole frames of fixed length.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/assets.h"
#include "engine/scene/template.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"

class TestWorld {
public:
    explicit TestWorld(engine::WorldOptions options = {}) : world_(std::move(options)) {}

    engine::World& World() { return world_; }
    engine::Scene& Scene() { return world_.GetScene(); }
    engine::Time& Time() { return world_.GetTime(); }

    /// Runs `frames` frames of `frameSeconds` each (default: the world's fixed frame time).
    void Step(int frames = 1, float frameSeconds = 0) {
        for (int i = 0; i < frames; ++i) world_.Frame(frameSeconds > 0 ? frameSeconds : world_.GetTime().FixedFrameTime());
    }
    /// Runs whole frames until `seconds` of unscaled time have passed.
    void StepSeconds(double seconds) {
        const double end = world_.GetTime().unscaledTime + seconds;
        while (world_.GetTime().unscaledTime + 1e-9 < end) world_.Frame(world_.GetTime().FixedFrameTime());
    }
    engine::SceneObject& Create(const std::string& name, engine::Transform* parent = nullptr) {
        return world_.CreateObject(name, parent);
    }
    /// Parses an inline template; fails the test (and returns null) when it does not load.
    std::shared_ptr<const engine::Template> Parse(const std::string& json, const std::string& label = "inline.json") {
        auto r = world_.GetAssets().Parse(json, label);
        EXPECT_TRUE(r.Ok()) << r.Error();
        return r.Ok() ? r.Value() : nullptr;
    }
    /// Parses and instantiates an inline template at its own pose.
    engine::SceneObject* Spawn(const std::string& json) {
        auto t = Parse(json);
        return t ? &world_.Instantiate(*t) : nullptr;
    }

    /// The world's input and its scripted driver: press, drag and release like a person would.
    engine::Input& Input() { return world_.Get<engine::Input>(); }
    engine::ScriptedInput& Script() { return Input().Script(); }
    /// Sets the screen size in pixels (what the window would report).
    void SetScreen(int width, int height) { Input().SetScreenSize(width, height); }
    /// Taps at a screen point (pixels, bottom-left) and runs the two frames it takes.
    void Tap(engine::Vector2 at) {
        Script().Tap(at);
        Step(2);
    }
    /// Drags from one point to another over `frames` frames of movement and runs every frame of
    /// it (press, moves, release).
    void Drag(engine::Vector2 from, engine::Vector2 to, int frames) {
        Script().Drag(from, to, frames);
        Step(frames + 2);
    }

private:
    engine::World world_;
};
