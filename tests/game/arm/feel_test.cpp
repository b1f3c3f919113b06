// How the punch feels in the real game, played through the screen: the glove goes where the
// finger goes, a swipe meant as a punch knocks out at any frame rate and in any physics step
// phase while a slow push never does, and height zones lower the glove with a finger down.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "game/arm/hand_controller.h"
#include "game/arm/punch_arm.h"
#include "game/enemies/enemy_behaviour.h"
#include "game/level.h"
#include "game/level_fixture.h"

using engine::Vector2;
using engine::Vector3;

namespace {

engine::Transform* FindNamed(engine::Transform& t, const std::string& name) {
    if (t.Object().Name() == name) return &t;
    for (int i = 0; i < int(t.ChildCount()); ++i) {
        if (engine::Transform* found = FindNamed(*t.GetChild(i), name)) return found;
    }
    return nullptr;
}

// The real game on a test runway, stepped at `fps`, its character running.
struct Play {
    explicit Play(int fps, const std::string& children = "", bool run = true) : dt(1.0f / fps) {
        ok = LoadTestLevel(f, TestLevel(200, children));
        if (!ok) return;
        f.World().StepSeconds(1.0);
        if (!run) f.Player()->defaultSpeed = 0;  // in play, standing where it starts
        f.TapOn("Canvas/MainScreen/StartArea");
        glove = FindNamed(f.Player()->GetTransform(), "Glove");
        fist = f.Player()->GetTransform().Find("Fist");
        target = f.Player()->GetTransform().Find("FistTarget");
        ok = glove && fist && target;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            f.World().Step(1, dt);
            slowest = std::min(slowest, f.World().Time().timeScale);
        }
    }
    Vector2 Screen(const Vector3& world) {
        const Vector3 s = engine::Camera::Main(f.World().World())->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    Vector2 GloveOnScreen() { return Screen(glove->Position()); }
    /// Moves the finger from where it is to `to` at `pixelsPerSecond`, one move a frame.
    void MoveFinger(Vector2 from, Vector2 to, float pixelsPerSecond) {
        const int frames = std::max(1, int(std::ceil(glm::distance(from, to) / (pixelsPerSecond * dt))));
        f.World().Script().MoveTo(to, frames);
        Frames(frames + 1);
    }

    FlowFixture f;
    float dt;
    float slowest = 1;  // the lowest time scale seen after a frame
    bool ok = false;
    engine::Transform* glove = nullptr;
    engine::Transform* fist = nullptr;
    engine::Transform* target = nullptr;
};

float AngleBetween(Vector2 a, Vector2 b) {
    const float c = glm::dot(a, b) / (glm::length(a) * glm::length(b));
    return glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
}

}  // namespace

TEST(Feel, TheGloveOnScreenMovesWithTheFingerInEveryDirectionAt60And120Fps) {
    const struct {
        const char* name;
        Vector2 from, by;
    } drags[] = {
        {"up", {270, 380}, {0, 260}},        {"down", {270, 600}, {0, -260}},
        {"right", {150, 450}, {260, 0}},     {"left", {400, 450}, {-260, 0}},
        {"up right", {160, 380}, {200, 200}}, {"down left", {380, 620}, {-200, -200}},
    };
    for (int fps : {60, 120}) {
        for (const auto& d : drags) {
            SCOPED_TRACE(std::to_string(fps) + " fps, " + d.name);
            Play p(fps);
            ASSERT_TRUE(p.ok);
            p.Frames(fps / 4);
            // Touch down and hold still: the glove comes under the finger and stays there as the
            // character runs on.
            p.f.World().Script().Press(d.from);
            p.Frames(fps / 3);
            const Vector2 start = p.GloveOnScreen();
            EXPECT_LT(glm::distance(start, d.from), 30.0f) << "the glove is not under the finger";
            // A drag at a person's pace (about 800 pixels a second), then the finger rests.
            float worst = 0;
            const int frames = int(std::ceil(glm::length(d.by) / (800 * p.dt)));
            p.f.World().Script().MoveTo(d.from + d.by, frames);
            for (int i = 0; i < frames + fps / 4; ++i) {
                p.Frames(1);
                // The glove drawn is the body that hits, never a trail behind it.
                worst = std::max(worst, glm::distance(p.glove->Position(), p.fist->Position()));
            }
            const Vector2 moved = p.GloveOnScreen() - start;
            EXPECT_NEAR(glm::length(moved), glm::length(d.by), 0.2f * glm::length(d.by));
            EXPECT_LT(AngleBetween(moved, d.by), 15.0f);
            EXPECT_LT(worst, 0.25f) << "the visible glove trails the fist";
            p.f.World().Script().Release();
            p.Frames(fps);
            EXPECT_LT(glm::distance(p.target->LocalPosition(), Vector3(-0.45f, 1.45f, 0.55f)), 0.05f)
                << "let go, the glove springs back beside the character";
        }
    }
}

TEST(Feel, ASwipeMeantAsAPunchKnocksOutInEveryStepPhaseAndASlowPushNever) {
    // A standing enemy 4 units ahead of the character, who stands still at the start. The finger comes
    // down to the right of the enemy, waits for the glove, and swipes 150 pixels to the left
    // through it, as a person would: slowly (a push), or as a punch.
    for (int fps : {60, 120}) {
        for (float speed : {50.0f, 600.0f, 2000.0f}) {
            const bool punch = speed >= 600;
            // 0.02 s steps against 1/60 s frames repeat every 6 frames, against 1/120 s every 12
            // (taken two at a time).
            for (int phase = 0; phase < 6; ++phase) {
                SCOPED_TRACE(std::to_string(fps) + " fps, " + std::to_string(int(speed)) + " px/s, phase " +
                             std::to_string(phase));
                Play p(fps, R"(, { "instance": "enemies/standing", "position": [-0.3, 0, 4.5], "rotation": [0, 180, 0] })",
                       false);
                ASSERT_TRUE(p.ok);
                auto* enemy = p.f.Level()->GetEnemies().at(0);
                p.Frames(phase * (fps / 60));
                const Vector2 at = p.Screen(enemy->GetTransform().Position() + Vector3(0, 1.45f, 0));
                p.f.World().Script().Press(at + Vector2(75, 0));
                p.Frames(int(0.3f / p.dt));
                ASSERT_TRUE(enemy->IsEnemyAlive()) << "the glove's way there knocked it out";
                p.MoveFinger(at + Vector2(75, 0), at - Vector2(75, 0), speed);
                p.Frames(3);
                EXPECT_EQ(!enemy->IsEnemyAlive(), punch);
                // A knock-out is felt: a short hit-stop, then time runs on at its full rate.
                EXPECT_EQ(p.slowest < 0.5f, punch);
                p.Frames(int(0.1f / p.dt));
                EXPECT_EQ(p.f.World().Time().timeScale, 1.0f);
            }
        }
    }
}

TEST(Feel, AHeightZoneLowersTheGloveWithAFingerDownAndTouchingDownThereKeepsItLow) {
    // A "HeightTrigger" zone across the left of the way from z = 20 to 30, like a duck zone's.
    const std::string zone = R"(, { "name": "DuckZone", "tag": "HeightTrigger", "position": [-2, 1.2, 25],
        "components": [ { "type": "BoxCollider", "isTrigger": true, "size": [4, 1.6, 10] } ] })";
    for (int fps : {60, 120}) {
        SCOPED_TRACE(fps);
        Play p(fps, zone);
        ASSERT_TRUE(p.ok);
        // The finger holds the glove ahead-left of the character, and keeps moving a little.
        p.f.World().Script().Press({200, 520});
        float lowest = 10, biggestStep = 0, lastY = p.target->Position().y;
        bool liftedAfter = false, touchedDownLow = false;
        Vector2 finger{200, 520};
        for (int i = 0; i < 5 * fps; ++i) {
            finger.x = 200 + 20 * std::sin(i * 0.1f);
            p.f.World().Script().MoveTo(finger, 1);
            p.Frames(1);
            const float y = p.target->Position().y;
            biggestStep = std::max(biggestStep, std::abs(y - lastY));
            lastY = y;
            const float z = p.target->Position().z;
            if (z > 22 && z < 29) lowest = std::min(lowest, y);
            if (z > 25 && !touchedDownLow) {
                // Lift and touch down again inside the zone: the glove stays low.
                p.f.World().Script().Release();
                p.Frames(2);
                p.f.World().Script().Press(finger);
                p.Frames(2);
                touchedDownLow = true;
                biggestStep = std::max(biggestStep, std::abs(p.target->Position().y - lastY));
                lastY = p.target->Position().y;
            }
            if (z > 32) liftedAfter = y > 1.4f;
        }
        EXPECT_TRUE(touchedDownLow);
        EXPECT_LT(lowest, 0.95f) << "the glove did not duck; the target reached z = " << p.target->Position().z;
        EXPECT_LT(biggestStep, 0.15f) << "the glove's height jumped";
        EXPECT_TRUE(liftedAfter) << "the glove did not come back up after the zone: at z = " << p.target->Position().z
                                 << " it is at y = " << p.target->Position().y;
    }
}
