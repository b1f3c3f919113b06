// The newcomer's rules, on small screens made by hand: when it reacts, how fast its finger goes,
// how far off it aims, how often it acts, the swipe and the letting go; and what its eyes get
// from a real level: only what is drawn on the screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/newcomer.h"
#include "app/screen_sensor.h"
#include "engine/render/camera.h"
#include "game/enemies/enemy_fixture.h"

namespace {

using app::DrawnKind;
using app::FingerAction;
using app::NewcomerHand;
using app::ScreenView;
using Kind = FingerAction::Kind;

struct Act {
    double at;
    FingerAction action;
};

// Feeds the hand `view` (as `scene(t)` makes it) at `fps` frames a second from `from` to `to`;
// `gloveFollows` draws the glove where the finger is, as a game whose glove follows it does.
struct Played {
    std::vector<Act> acts;
    std::vector<engine::Vector2> fingers;  // after every frame
};
template <class F>
Played Play(NewcomerHand& hand, F&& scene, double from, double to, double fps = 120, bool gloveFollows = false) {
    Played run;
    for (int i = 0;; ++i) {
        const double t = from + i / fps;
        if (t > to + 1e-9) break;
        ScreenView view = scene(t);
        if (gloveFollows) {
            view.gloveShown = true;
            view.glove = hand.Finger();
        }
        const FingerAction a = hand.Update(view, t);
        if (a.kind != Kind::None) run.acts.push_back({t, a});
        run.fingers.push_back(hand.Finger());
    }
    return run;
}

ScreenView Screen(float w = 540, float h = 960) {
    ScreenView v;
    v.size = {w, h};
    v.gloveShown = true;
    v.glove = {w * 0.3f, h * 0.1f};  // low on the screen, far from the threats
    return v;
}

const Act* First(const Played& run, Kind kind) {
    for (const Act& a : run.acts)
        if (a.action.kind == kind) return &a;
    return nullptr;
}

}  // namespace

TEST(Newcomer, ReactsAQuarterSecondAndUpToATenthMoreAfterAThreatAppears) {
    // An enemy right where the resting finger is appears at t = 1: the finger touches down on
    // it at the first input tick after its reaction time.
    std::vector<double> reactions;
    for (int seed = 1; seed <= 30; ++seed) {
        NewcomerHand hand(seed);
        auto scene = [](double t) {
            ScreenView v = Screen();
            if (t >= 1.0) v.things.push_back({DrawnKind::Enemy, 7, {270, 240}});
            return v;
        };
        const Played run = Play(hand, scene, 0, 2);
        const Act* press = First(run, Kind::Press);
        ASSERT_NE(press, nullptr) << "seed " << seed;
        EXPECT_EQ(run.acts.front().action.kind, Kind::Press) << "nothing before it, seed " << seed;
        reactions.push_back(press->at - 1.0);
    }
    const auto [lo, hi] = std::minmax_element(reactions.begin(), reactions.end());
    EXPECT_GE(*lo, 0.25 - 1e-9);
    EXPECT_LE(*hi, 0.35 + 2.0 / 60 + 1e-9) << "a tick to notice, at most one more to get there";
    EXPECT_GT(*hi - *lo, 0.04) << "the random part differs from seed to seed";

    // Seen before it could play (before the start tap): reacted to by the time it plays, and
    // still reacted to after the finger was lifted (a pause).
    {
        NewcomerHand hand(4);
        ScreenView v = Screen();
        v.things.push_back({DrawnKind::Enemy, 8, {270, 240}});
        hand.See(v, 0.0);
        hand.See(v, 0.5);
        const FingerAction a = hand.Update(v, 0.5);
        EXPECT_EQ(a.kind, Kind::Press) << "at once: it has looked at it for half a second";
        hand.Lift();
        EXPECT_FALSE(hand.FingerDown());
        const Played again = Play(hand, [&](double) { return v; }, 0.6, 0.65);
        ASSERT_NE(First(again, Kind::Press), nullptr) << "a tick or two to aim again, no new reaction";
        hand.Reset();  // a new level: seen anew
        EXPECT_EQ(Play(hand, [&](double) { return v; }, 0.7, 0.9).acts.size(), 0u);
    }

    // The same seed reacts the same.
    auto scene = [](double t) {
        ScreenView v = Screen();
        if (t >= 0.5) v.things.push_back({DrawnKind::Bullet, 3, {300, 500}});
        return v;
    };
    NewcomerHand a(5), b(5);
    const Played ra = Play(a, scene, 0, 2), rb = Play(b, scene, 0, 2);
    ASSERT_EQ(ra.acts.size(), rb.acts.size());
    for (size_t i = 0; i < ra.acts.size(); ++i) {
        EXPECT_EQ(ra.acts[i].at, rb.acts[i].at);
        EXPECT_EQ(ra.acts[i].action.at, rb.acts[i].action.at);
    }
}

TEST(Newcomer, FingerMovesAtMost2000PixelsASecondScaledWithTheWindow) {
    for (const float scale : {1.0f, 2.0f, 0.75f}) {
        NewcomerHand hand(1);
        // A threat in the far corner, far from the glove: the finger travels there and follows it
        // as it jumps back and forth.
        auto scene = [scale](double t) {
            ScreenView v = Screen(540 * scale, 960 * scale);
            const float x = std::fmod(t, 0.5) < 0.25 ? 40.0f : 500.0f;
            v.things.push_back({DrawnKind::Enemy, 1, {x * scale, 780 * scale}});
            return v;
        };
        const Played run = Play(hand, scene, 0, 3);
        float fastest = 0;
        for (size_t i = 1; i < run.fingers.size(); ++i) {
            fastest = std::max(fastest, glm::distance(run.fingers[i], run.fingers[i - 1]));
        }
        const float cap = 2000 * scale / 60;  // pixels per input tick
        EXPECT_LE(fastest, cap + 1e-3f) << "scale " << scale;
        EXPECT_GE(fastest, cap * 0.99f) << "it does move at its top speed, scale " << scale;
    }
}

TEST(Newcomer, AimIsOffByAtMost25PixelsEachWay) {
    std::vector<float> dx, dy;
    for (int seed = 1; seed <= 40; ++seed) {
        NewcomerHand hand(seed);
        auto scene = [](double) {
            ScreenView v = Screen();
            v.things.push_back({DrawnKind::Barrel, 9, {320, 600}});
            return v;
        };
        Play(hand, scene, 0, 1.5);
        ASSERT_TRUE(hand.FingerDown()) << "the glove never came near: it holds on, seed " << seed;
        dx.push_back(hand.Finger().x - 320);
        dy.push_back(hand.Finger().y - 600);
    }
    for (const auto* v : {&dx, &dy}) {
        const auto [lo, hi] = std::minmax_element(v->begin(), v->end());
        EXPECT_GE(*lo, -25.0f - 1e-3f);
        EXPECT_LE(*hi, 25.0f + 1e-3f);
        EXPECT_GT(*hi - *lo, 25.0f) << "the error is spread over the range";
    }
}

TEST(Newcomer, ActsOnlyAt60HzWhateverTheFrameRate) {
    for (const double fps : {120.0, 144.0, 60.0}) {
        NewcomerHand hand(2);
        // A threat that wanders, so that the finger has something to do at every tick.
        auto scene = [](double t) {
            ScreenView v = Screen();
            v.things.push_back({DrawnKind::Enemy, 4, {float(270 + 200 * std::sin(t * 3)), 700}});
            return v;
        };
        const Played run = Play(hand, scene, 0, 3, fps);
        ASSERT_GT(run.acts.size(), 60u) << fps;
        for (size_t i = 1; i < run.acts.size(); ++i) {
            EXPECT_GE(run.acts[i].at - run.acts[i - 1].at, 1.0 / 60 - 1.0 / fps + 1e-9) << fps << " fps, act " << i;
        }
        // Ticks fall on a 60 Hz grid: never two in one sixtieth of a second.
        for (size_t i = 1; i < run.acts.size(); ++i) {
            EXPECT_NE(std::floor(run.acts[i].at * 60 + 1e-6), std::floor(run.acts[i - 1].at * 60 + 1e-6)) << fps;
        }
    }
}

TEST(Newcomer, SwipesAbout150PixelsThroughTheThreatThenLetsGo) {
    for (int seed = 1; seed <= 10; ++seed) {
        NewcomerHand hand(seed);
        const engine::Vector2 threat{300, 620};
        auto scene = [&](double) {
            ScreenView v = Screen();
            v.things.push_back({DrawnKind::Enemy, 11, threat});
            return v;
        };
        const Played run = Play(hand, scene, 0, 1.5, 120, true);
        // Touch down, drag to it, then a level stroke of 150 px through it, then the finger up.
        ASSERT_FALSE(run.acts.empty());
        EXPECT_EQ(run.acts.front().action.kind, Kind::Press);
        const auto release = std::find_if(run.acts.begin(), run.acts.end(), [](const Act& a) { return a.action.kind == Kind::Release; });
        ASSERT_NE(release, run.acts.end()) << "seed " << seed;
        // The stroke: the moves at the release's height before it.
        auto start = release;
        while (start != run.acts.begin() && (start - 1)->action.kind == Kind::Move &&
               std::fabs((start - 1)->action.at.y - release->action.at.y) < 1e-3f) {
            --start;
        }
        const float from = (start - 1)->action.at.x, to = release->action.at.x;
        EXPECT_NEAR(std::fabs(to - from), 150, 1) << "seed " << seed;
        EXPECT_LE(std::min(from, to), threat.x) << "through it, seed " << seed;
        EXPECT_GE(std::max(from, to), threat.x) << "through it, seed " << seed;
        EXPECT_EQ((release - 1)->action.at, release->action.at) << "let go where the stroke ended";
        // It goes on: the threat is still there, so it touches down again later.
        EXPECT_TRUE(std::any_of(release + 1, run.acts.end(), [](const Act& a) { return a.action.kind == Kind::Press; }));
    }
}

TEST(Newcomer, LetsGoWhenNothingIsLeftAndIgnoresWhatIsBehindTheGlove) {
    NewcomerHand hand(3);
    auto scene = [](double t) {
        ScreenView v = Screen();
        v.glove = {270, 500};
        if (t < 1) v.things.push_back({DrawnKind::Crate, 5, {100, 900}});
        v.things.push_back({DrawnKind::Enemy, 6, {400, 300}});  // far below the glove: passed
        return v;
    };
    const Played run = Play(hand, scene, 0, 2);
    const Act* press = First(run, Kind::Press);
    ASSERT_NE(press, nullptr);
    EXPECT_NEAR(press->action.at.x, 100, 25.01);
    EXPECT_NEAR(press->action.at.y, 960 * 0.84f, 0.01) << "kept below the in-game buttons along the top";
    const Act* release = First(run, Kind::Release);
    ASSERT_NE(release, nullptr) << "the crate went away: the finger comes up";
    EXPECT_GE(release->at, 1.0);
    EXPECT_EQ(run.acts.back().action.kind, Kind::Release) << "and does not go for what it has passed";
}

TEST(NewcomerEyes, SeeOnlyWhatIsDrawnOnTheScreen) {
    // One enemy ahead in view, one far ahead beyond the top of the screen, one far to the side.
    EnemyLevel l({{"standing", {0, 0, 9}}, {"standing", {0, 0, 58}}, {"standing", {40, 0, 9}}});
    ASSERT_TRUE(l.Loaded());
    engine::World& world = l.f.World().World();
    app::ScreenView view;
    ASSERT_TRUE(app::LookAtScreen(world, *l.f.Level(), view));
    EXPECT_EQ(view.size, engine::Vector2(540, 960));
    ASSERT_TRUE(view.gloveShown);
    std::vector<app::DrawnThing> enemies;
    for (const auto& t : view.things)
        if (t.kind == DrawnKind::Enemy) enemies.push_back(t);
    ASSERT_EQ(enemies.size(), 1u) << "only the enemy on the screen";
    EXPECT_EQ(enemies[0].id, l.Enemy(0)->Object().InstanceId());
    for (const auto& t : view.things) {
        EXPECT_GE(t.at.x, 0);
        EXPECT_LE(t.at.x, 540);
        EXPECT_GE(t.at.y, 0);
        EXPECT_LE(t.at.y, 960);
    }
    // The enemy in view is drawn where the camera puts its body: above the glove, nearer the
    // middle of the screen.
    const engine::Camera* camera = engine::Camera::Main(world);
    ASSERT_NE(camera, nullptr);
    const engine::Vector3 feet = camera->WorldToScreenPoint(l.Enemy(0)->GetTransform().Position());
    EXPECT_NEAR(enemies[0].at.x, feet.x, 30);
    EXPECT_GT(enemies[0].at.y, feet.y) << "the middle of its body, above its feet";
    EXPECT_GT(enemies[0].at.y, view.glove.y);

    // Moved off the screen, it is no longer seen; hidden, neither.
    l.Enemy(0)->GetTransform().SetPosition({-40, 0, 9});
    ASSERT_TRUE(app::LookAtScreen(world, *l.f.Level(), view));
    EXPECT_TRUE(std::none_of(view.things.begin(), view.things.end(), [](const auto& t) { return t.kind == DrawnKind::Enemy; }));
    l.Enemy(0)->GetTransform().SetPosition({0, 0, 9});
    l.Enemy(0)->Object().SetActive(false);
    ASSERT_TRUE(app::LookAtScreen(world, *l.f.Level(), view));
    EXPECT_TRUE(std::none_of(view.things.begin(), view.things.end(), [](const auto& t) { return t.kind == DrawnKind::Enemy; }));
}
