#pragma once
// Boots the real scene headless and drives it like a player: taps on the screens' buttons.

#include <gtest/gtest.h>

#include <string>

#include "engine/prefs/preferences.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "flow/game.h"
#include "flow/game_factory.h"
#include "flow/states/game_state_machine.h"
#include "game/level.h"
#include "game/player/player.h"
#include "temp_dir.h"
#include "test_world.h"

class FlowFixture {
public:
    /// Boots content/scene.json with progress in `dataDir` (a fresh folder when empty) on a
    /// screen of `screenWidth` × `screenHeight` pixels.
    explicit FlowFixture(const std::string& dataDir = {}, bool analytics = true, int screenWidth = 540,
                         int screenHeight = 960)
        : world_(Options(dataDir.empty() ? temp_.Path() : dataDir, analytics)) {
        world_.SetScreen(screenWidth, screenHeight);
        booted_ = world_.World().LoadScene(world_.World().GetAssets().ContentPath("scene.json"));
        world_.Step(1);
    }

    TestWorld& World() { return world_; }
    bool Booted() const { return booted_; }
    Infrastructure::GameBoot* Boot() { return world_.Scene().FindObjectOfType<Infrastructure::GameBoot>(); }
    Infrastructure::States::GameStateMachine& Machine() { return *Boot()->GetGame()->StateMachine; }
    Infrastructure::IGameFactory& Factory() {
        return *Boot()->GetGame()->Services().Single<Infrastructure::IGameFactory>();
    }
    /// The service the game registered as `TService`.
    template <class TService> TService& Service() { return *Boot()->GetGame()->Services().Single<TService>(); }
    template <class TState> bool In() { return Machine().IsIn<TState>(); }
    Game::Level* Level() { return Factory().Level(); }
    Game::Player* Player() { return Factory().Player(); }
    engine::Preferences& Prefs() { return world_.World().Get<engine::Preferences>(); }

    /// The object at a scene path ("Canvas/MainScreen/TapToStart"), active or not.
    engine::SceneObject* Find(const std::string& path) {
        const size_t slash = path.find('/');
        for (engine::SceneObject* r : world_.Scene().Roots()) {
            if (r->Name() != path.substr(0, slash)) continue;
            if (slash == std::string::npos) return r;
            engine::Transform* t = r->GetTransform().Find(path.substr(slash + 1));
            return t ? &t->Object() : nullptr;
        }
        return nullptr;
    }
    bool Shown(const std::string& path) {
        engine::SceneObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    /// Taps the middle of a UI element as drawn.
    void TapOn(const std::string& path) {
        engine::SceneObject* o = Find(path);
        ASSERT_NE(o, nullptr) << path;
        auto* rt = o->GetComponent<engine::RectTransform>();
        ASSERT_NE(rt, nullptr) << path;
        world_.Tap(engine::ApplyAffine(rt->LocalToScreen(), rt->LocalRect().Center()));
    }
    /// Steps whole frames until `done` holds or `seconds` of game time pass; true when it held.
    template <class F> bool RunUntil(F&& done, double seconds) {
        const double end = world_.Time().unscaledTime + seconds;
        while (world_.Time().unscaledTime < end) {
            if (done()) return true;
            world_.Step(1);
        }
        return done();
    }

private:
    static engine::WorldOptions Options(const std::string& dataDir, bool analytics) {
        engine::WorldOptions o;
        o.dataDir = dataDir;
        o.analytics = analytics;
        return o;
    }
    TempDir temp_;
    TestWorld world_;
    bool booted_ = false;
};
