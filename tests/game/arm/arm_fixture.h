#pragma once
// The real character template in a headless world, seen by the level's game camera on a
// phone-sized screen, with helpers to drag on it.

#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "test_world.h"

class ArmFixture {
public:
    /// `fps`: the frame rate the world is stepped at (the game's target is 120).
    explicit ArmFixture(int fps = 120) {
        tw.Time().targetFrameRate = fps;
        tw.SetScreen(540, 960);
        engine::SceneObject& cam = tw.Create("Camera");
        cam.SetTag("MainCamera");
        cam.GetTransform().SetPositionAndRotation({0, 9, -7}, engine::Euler({40, 0, 0}));
        camera = &cam.AddComponent<engine::Camera>();
        auto tmpl = tw.World().GetAssets().Load("characters/player");
        EXPECT_TRUE(tmpl.Ok()) << tmpl.Error();
        if (tmpl.Ok()) player = &tw.World().Instantiate(*tmpl.Value());
    }

    engine::Transform& Find(const char* path) const {
        engine::Transform* t = player->GetTransform().Find(path);
        EXPECT_NE(t, nullptr) << path;
        return *t;
    }
    template <class T> T& Get(const char* path) const {
        T* c = Find(path).Object().GetComponent<T>();
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    /// Screen point (pixels) of a world point through the game camera.
    engine::Vector2 Screen(const engine::Vector3& world) const {
        const engine::Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    TestWorld tw;
    engine::Camera* camera = nullptr;
    engine::SceneObject* player = nullptr;
};
