// The pause of a level in play, on the real scene: what pauses it, that nothing moves under the
// panel, what resumes it, and what quits.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/text.h"
#include "flow/states/game_idle_state.h"
#include "flow/states/game_play_state.h"
#include "flow_fixture.h"
#include "services/data/data_service.h"
#include "services/data/progress.h"

using namespace Infrastructure::States;

namespace {
constexpr const char* kPanel = "Canvas/PauseScreen";

void StartPlay(FlowFixture& f) {
    f.World().StepSeconds(1.0);
    f.TapOn("Canvas/MainScreen/StartArea");
    ASSERT_TRUE(f.In<GamePlayState>());
}

// Where every object of the level and the character is, by its path: UI objects left out.
std::map<std::string, engine::Vector3> Positions(FlowFixture& f) {
    std::map<std::string, engine::Vector3> out;
    auto walk = [&](auto& self, engine::Transform& t, const std::string& path) -> void {
        const std::string here = path + "/" + t.Object().Name();
        if (t.Object().Name() == "Canvas") return;
        out[here + "#" + std::to_string(out.size())] = t.Position();
        for (int i = 0; i < t.ChildCount(); ++i) self(self, *t.GetChild(i), here);
    };
    for (engine::SceneObject* r : f.World().Scene().Roots()) walk(walk, r->GetTransform(), "");
    return out;
}

engine::ScriptedInput& Script(FlowFixture& f) { return f.World().World().Get<engine::Input>().Script(); }
}  // namespace

TEST(Pause, LosingTheFocusInPlayPausesUnderThePanelAndNothingMovesUntilThePanelIsTapped) {
    FlowFixture f;
    StartPlay(f);
    f.World().StepSeconds(0.6);  // the character is running, the enemies stand and sway
    EXPECT_FALSE(f.Shown(kPanel));
    Script(f).LoseFocus();
    f.World().Step(2);
    ASSERT_TRUE(f.Boot()->Pause()->Paused());
    EXPECT_TRUE(f.Shown(kPanel));
    const auto* caption = f.Find("Canvas/PauseScreen/Caption")->GetComponent<engine::Text>();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, "PAUSED \u2014 TAP TO RESUME");

    const auto before = Positions(f);
    const double gameTime = f.World().Time().time;
    // Thirty seconds away (enough for any enemy to reach the character) and the focus back: the
    // level stands where it stood.
    f.World().StepSeconds(30);
    Script(f).GainFocus();
    f.World().Step(2);
    EXPECT_TRUE(f.Boot()->Pause()->Paused()) << "the focus coming back does not resume: the tap does";
    EXPECT_TRUE(f.In<GamePlayState>());
    EXPECT_EQ(f.Level()->State(), Game::Level::GameState::Play) << "the pause never costs the level";
    EXPECT_EQ(f.World().Time().time, gameTime);
    const auto after = Positions(f);
    ASSERT_EQ(after.size(), before.size());
    // Rounding as the arm's segments are set again each frame may show in the last digits.
    for (const auto& [path, position] : before) {
        const engine::Vector3 a = after.at(path);
        EXPECT_LT(engine::Magnitude(a - position), 1e-4f)
            << path << " moved from " << position.x << " " << position.y << " " << position.z << " to " << a.x << " "
            << a.y << " " << a.z;
    }

    f.TapOn(kPanel + std::string("/Dim"));
    EXPECT_FALSE(f.Boot()->Pause()->Paused());
    EXPECT_FALSE(f.Shown(kPanel));
    const float z = f.Player()->GetTransform().Position().z;
    f.World().StepSeconds(0.5);
    EXPECT_GT(f.Player()->GetTransform().Position().z, z + 1) << "the run goes on after the tap";
    EXPECT_GT(f.World().Time().time, gameTime);
}

TEST(Pause, EscapeOrBackPausesAndOnThePanelQuits) {
    for (engine::Key key : {engine::Key::Escape, engine::Key::Back}) {
        FlowFixture f;
        StartPlay(f);
        Script(f).KeyPress(key);
        f.World().Step(2);
        EXPECT_TRUE(f.Boot()->Pause()->Paused()) << engine::KeyName(key);
        EXPECT_FALSE(f.World().World().QuitRequested()) << engine::KeyName(key);
        Script(f).KeyPress(key);
        f.World().Step(2);
        EXPECT_TRUE(f.World().World().QuitRequested()) << engine::KeyName(key);
    }
}

TEST(Pause, OnlyPlayPauses) {
    FlowFixture f;
    Script(f).LoseFocus().Wait(1).GainFocus();
    f.World().Step(4);
    EXPECT_FALSE(f.Boot()->Pause()->Paused());
    EXPECT_FALSE(f.Shown(kPanel));
    EXPECT_TRUE(f.In<GameIdleState>());
    StartPlay(f);  // the main screen still starts a level
    // Escape on the main screen quits, as it always did.
    FlowFixture g;
    Script(g).KeyPress(engine::Key::Escape);
    g.World().Step(2);
    EXPECT_TRUE(g.World().World().QuitRequested());
}

TEST(Pause, QuittingUnderThePanelKeepsTheLevelToPlayAgain) {
    TempDir dir;
    int level = 0;
    {
        FlowFixture f(dir.Path());
        level = f.Service<Services::DataService::IDataService<Infrastructure::Progress>>().Data().level();
        StartPlay(f);
        Script(f).LoseFocus();
        f.World().Step(2);
        ASSERT_TRUE(f.Boot()->Pause()->Paused());
        Script(f).KeyPress(engine::Key::Escape);
        f.World().Step(2);
        ASSERT_TRUE(f.World().World().QuitRequested());
    }
    FlowFixture again(dir.Path());
    EXPECT_EQ(again.Service<Services::DataService::IDataService<Infrastructure::Progress>>().Data().level(), level);
    EXPECT_TRUE(again.In<GameIdleState>());
}
