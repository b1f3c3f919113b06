// Every file the game ships under content/ loads, and every template instantiates cleanly, so
// that broken content fails the build instead of the game.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/assets.h"
#include "engine/scene/template.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "test_world.h"

using namespace engine;

namespace {

const std::string kContent = std::string(SPRINGFIST_SOURCE_DIR) + "/content";

WorldOptions ShippedContent() {
    WorldOptions o;
    o.contentDir = kContent;
    return o;
}

// Lines of Error, Assert or Exception type, one per line, for a failure message.
std::string Problems(const LogCapture& log) {
    std::string out;
    for (const auto& l : log.Lines()) {
        if (l.type != LogType::Log && l.type != LogType::Warning) out += "\n  " + l.text;
    }
    return out;
}

}  // namespace

TEST(Content, ProjectSettingsLoad) {
    std::ifstream in(kContent + "/project.json");
    ASSERT_TRUE(in) << "content/project.json is missing";
    std::stringstream text;
    text << in.rdbuf();
    auto p = Assets::ParseProject(text.str(), "content/project.json");
    ASSERT_TRUE(p.Ok()) << p.Error();
    EXPECT_FLOAT_EQ(p.Value().fixedStep, 0.02f);
    EXPECT_EQ(p.Value().referenceResolution, Vector2(720, 1280));
    for (const char* tag : {"Player", "Enemy", "EnemyInactive", "Bullet", "Punch", "Prop", "HeightTrigger", "MainCamera"}) {
        EXPECT_TRUE(p.Value().HasTag(tag)) << tag;
    }
    EXPECT_EQ(p.Value().NameToLayer("Arm"), 10);
    EXPECT_EQ(p.Value().NameToLayer("InactiveProp"), 12);
    EXPECT_EQ(p.Value().NameToLayer("Finish"), 19);
    // The matrix is symmetric, and a punched bullet can never touch the character or the arm.
    for (int a = 0; a < 32; ++a) {
        for (int b = 0; b < 32; ++b) ASSERT_EQ(p.Value().Collides(a, b), p.Value().Collides(b, a)) << a << " " << b;
    }
    EXPECT_FALSE(p.Value().Collides(12, 8));
    EXPECT_FALSE(p.Value().Collides(12, 10));

    TestWorld tw(ShippedContent());
    EXPECT_TRUE(tw.World().GetAssets().ProjectError().empty()) << tw.World().GetAssets().ProjectError();
}

TEST(Content, SceneLoadsAndRunsAFrame) {
    TestWorld tw(ShippedContent());
    LogCapture log;
    ASSERT_TRUE(tw.World().LoadScene(kContent + "/scene.json")) << Problems(log);
    EXPECT_FALSE(tw.Scene().Roots().empty());
    tw.Step();
    EXPECT_EQ(Problems(log), "");
}

TEST(Content, EverySceneUnderScenesLoadsAndRunsFrames) {
    int scenes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kContent + "/scenes")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        ++scenes;
        TestWorld tw(ShippedContent());
        LogCapture log;
        ASSERT_TRUE(tw.World().LoadScene(entry.path().string())) << Problems(log);
        tw.Step(60);
        EXPECT_EQ(Problems(log), "");
    }
    EXPECT_GT(scenes, 0);
}

TEST(Content, EveryTemplateLoadsAndInstantiates) {
    TestWorld probe(ShippedContent());
    const std::vector<std::string> names = probe.World().GetAssets().TemplateNames();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // A fresh world per template, so that one template's objects cannot hide another's faults.
        TestWorld tw(ShippedContent());
        LogCapture log;
        auto t = tw.World().GetAssets().Load(name);
        ASSERT_TRUE(t.Ok()) << t.Error();
        SceneObject& o = tw.World().Instantiate(*t.Value(), Vector3(0), QuatIdentity());
        EXPECT_TRUE(o.IsAlive());
        tw.World().Destroy(&o);
        tw.World().FlushDestructions();
        EXPECT_EQ(Problems(log), "") << "errors while instantiating " << name;
    }
}
