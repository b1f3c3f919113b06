#include "app/autoplay.h"

#include <algorithm>
#include <cmath>

#include "app/game_access.h"
#include "app/screen_sensor.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "flow/game.h"
#include "flow/states/game_fail_state.h"
#include "flow/states/game_idle_state.h"
#include "flow/states/game_play_state.h"
#include "flow/states/game_state_machine.h"
#include "flow/states/game_win_state.h"
#include "game/arm/punch_controller.h"
#include "game/level.h"
#include "ui/screens/complete_level_screen.h"
#include "ui/screens/fail_level_screen.h"
#include "ui/screens/main_screen.h"
#include "ui/screens/pause_screen.h"

namespace app {

namespace {

// Where the fist waits for what comes: this far ahead of the character (world units), clear of
// its body, on a line across the runway along which it swings at full drag speed.
constexpr float kLineAhead = 2.6f;
// The fist's drag speed (world units per second) the swings are timed with.
constexpr float kFistSpeed = 15;
// A swing starts this far to the side of its target and aims this far past it, so that the fist
// is at full speed when it gets there.
constexpr float kWindUp = 2.4f;
constexpr float kFollowThrough = 8;
// Threats farther ahead than this (seconds until they reach the fist's line) are not acted on.
constexpr float kHorizonSeconds = 2.4f;

// Taps the middle of a UI element, as drawn, when it is shown.
bool TapOn(engine::World& world, engine::SceneObject* element) {
    if (!element || !element->ActiveInHierarchy()) return false;
    auto* rt = element->GetComponent<engine::RectTransform>();
    if (!rt) return false;
    world.Get<engine::Input>().Script().Tap(engine::ApplyAffine(rt->LocalToScreen(), rt->LocalRect().Center()));
    return true;
}

engine::SceneObject* Child(engine::Component* screen, const char* path) {
    if (!screen) return nullptr;
    engine::Transform* t = screen->GetTransform().Find(path);
    return t ? &t->Object() : nullptr;
}

// Seconds until `t` reaches the fist's line, which moves on with the character at `speed`;
// negative once past it.
float SecondsToLine(const Threat& t, float lineZ, float speed) {
    const float closing = std::max(0.5f, speed - t.velocity.z);
    return (t.position.z - lineZ) / closing;
}

// Seconds until `t` passes closest to the character's body, which runs on at `speed`.
float SecondsToBody(const Threat& t, const engine::Vector3& player, float speed) {
    const engine::Vector3 d = t.position - player;
    const engine::Vector3 w = t.velocity - engine::Vector3(0, 0, speed);
    const float ww = w.x * w.x + w.z * w.z;
    if (ww < 1e-4f) return 1e9f;
    return -(d.x * w.x + d.z * w.z) / ww;
}

}  // namespace

void AutoPlayer::BeforeFrame(engine::World& world) {
    watch_.AfterFrame(world);  // what the last frame ended with
    Game::Level* level = CurrentLevel(world);
    Infrastructure::Game* game = FindGame(world);
    const bool playing = game && level && game->StateMachine->IsIn<Infrastructure::States::GamePlayState>() &&
                         level->IsPlay() && level->State() == Game::Level::GameState::Play && !world.GetTime().paused;
    if (kind_ == PlayerKind::Newcomer && level != handLevel_.Get()) {
        // A new copy of a level: nothing of it seen yet.
        if (hand_.FingerDown()) world.Get<engine::Input>().Script().Release();
        hand_.Reset();
        handLevel_ = level;
    }
    if (playing && skill_ > 0) {
        if (kind_ == PlayerKind::Newcomer) {
            PlayAsNewcomer(world, *level);
        } else {
            Play(world, *level);
        }
        return;
    }
    if (grip_ == Grip::Held || hand_.FingerDown()) world.Get<engine::Input>().Script().Release();
    hand_.Lift();
    // Before the start tap (or while paused) the newcomer already sees the level on the screen:
    // what it sees then it has reacted to by the time it plays.
    if (kind_ == PlayerKind::Newcomer && skill_ > 0 && level && level->State() == Game::Level::GameState::Play &&
        LookAtScreen(world, *level, view_)) {
        hand_.See(view_, world.GetTime().unscaledTime);
    }
    grip_ = Grip::Up;
    anchored_ = false;
    striking_ = chosen_ = nullptr;
    TapButtons(world);
}

void AutoPlayer::TapButtons(engine::World& world) {
    Infrastructure::Game* game = FindGame(world);
    if (!game) return;
    auto& machine = *game->StateMachine;
    const double now = world.GetTime().unscaledTime;
    if (!world.Get<engine::Input>().ScriptIdle() || now < nextTapAt_) return;
    if (world.GetTime().paused) {
        // Paused (the window lost the focus under a person's hand): the panel's tap goes on.
        auto* pause = world.GetScene().FindObjectOfType<UI::Screens::PauseScreen>();
        if (pause && TapOn(world, Child(pause, "Dim"))) nextTapAt_ = now + 0.5;
    } else if (machine.IsIn<Infrastructure::States::GameIdleState>()) {
        auto* main = world.GetScene().FindObjectOfType<UI::Screens::MainScreen>();
        if (main && !main->IsLock() && TapOn(world, Child(main, "StartArea"))) nextTapAt_ = now + 0.5;
    } else if (machine.IsIn<Infrastructure::States::GameWinState>()) {
        auto* done = world.GetScene().FindObjectOfType<UI::Screens::CompleteLevelScreen>();
        if (done && !done->LockButton() && TapOn(world, done->button.Get())) nextTapAt_ = now + 0.5;
    } else if (machine.IsIn<Infrastructure::States::GameFailState>()) {
        auto* fail = world.GetScene().FindObjectOfType<UI::Screens::FailLevelScreen>();
        if (fail && !fail->ResetButtonLock() && TapOn(world, fail->RestartLevelBtn.Get())) nextTapAt_ = now + 0.5;
    }
}

bool AutoPlayer::ScreenPointFor(engine::World& world, float x, float z, engine::Vector2& out) const {
    const engine::Camera* camera = engine::Camera::Main(world);
    if (!camera) return false;
    // The drag puts the fist's target on the point of the ground plane under the finger, at the
    // target's own height: aim at the goal as drawn at that height.
    const engine::Vector3 s = camera->WorldToScreenPoint({x, perception_.TargetPosition().y, z});
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || s.z <= 0) return false;
    // Stay on the screen and below the in-game screen's buttons along its top.
    const engine::Input& input = world.Get<engine::Input>();
    const float w = float(input.ScreenWidth()), h = float(input.ScreenHeight());
    out = {std::clamp(s.x, 2.0f, w - 2), std::clamp(s.y, 2.0f, h * 0.84f)};
    return true;
}

void AutoPlayer::Play(engine::World& world, Game::Level& level) {
    engine::ScriptedInput& script = world.Get<engine::Input>().Script();
    if (!world.Get<engine::Input>().ScriptIdle()) return;  // the start tap is still on its way
    if (!perception_.Look(world, level)) return;
    const engine::Camera* camera = engine::Camera::Main(world);
    if (!camera) return;
    const engine::Vector3 target = perception_.TargetPosition();
    const engine::Vector3 player = perception_.PlayerPosition();

    if (grip_ == Grip::Held && !anchored_ && std::fabs(target.z - player.z - kLineAhead) < 0.25f) {
        // The fist has reached its line: grip again there, so that sideways drags stay level.
        script.Release();
        grip_ = Grip::Lifted;
        return;
    }
    if (grip_ != Grip::Held) {
        // Put the finger on the fist's target, where the drag takes it as it is.
        const engine::Vector3 s = camera->WorldToScreenPoint(target);
        depth_ = s.z;
        lineAhead_ = target.z - player.z;
        anchored_ = grip_ == Grip::Lifted;
        script.Press({s.x, s.y});
        grip_ = Grip::Held;
        return;
    }

    const double now = world.GetTime().unscaledTime;
    const engine::Vector2 goal = Decide(now);
    engine::Vector2 screen;
    if (ScreenPointFor(world, goal.x, goal.y, screen)) script.MoveTo(screen, 1);
}

void AutoPlayer::PlayAsNewcomer(engine::World& world, Game::Level& level) {
    // The hand sees the screen and nothing else; what it does goes in as a person's input.
    if (!LookAtScreen(world, level, view_)) return;
    const FingerAction a = hand_.Update(view_, world.GetTime().unscaledTime);
    engine::ScriptedInput& script = world.Get<engine::Input>().Script();
    switch (a.kind) {
        case FingerAction::Kind::None: break;
        case FingerAction::Kind::Press: script.Press(a.at); break;
        case FingerAction::Kind::Move: script.MoveTo(a.at, 1); break;
        case FingerAction::Kind::Release: script.Release(); break;
    }
}

engine::Vector2 AutoPlayer::Decide(double now) {
    const engine::Vector3 player = perception_.PlayerPosition();
    const engine::Vector3 fist = perception_.TargetPosition();
    const float speed = perception_.PlayerSpeed();
    const float lineZ = player.z + (anchored_ ? lineAhead_ : kLineAhead);
    // Even at its best it is a little late and a little off, as a person is: so runs differ by
    // their seeds and harder levels are lost now and then.
    const float clumsy = float(1 - skill_) + 0.3f;
    const float horizon = kHorizonSeconds * (0.3f + 0.7f * float(skill_));

    // The soonest threat to reach the fist's line; bullets and barrels a little before the rest.
    const Threat* best = nullptr;
    float bestT = 1e9f;
    for (const Threat& t : perception_.Threats()) {
        const float toLine = t.kind == ThreatKind::Bullet ? SecondsToBody(t, player, speed) : SecondsToLine(t, lineZ, speed);
        const float side = t.position.x - player.x;
        // Ranked by slack: the time left before the fist must set off to get there.
        float travel = 0;
        if (t.kind == ThreatKind::Bullet) {
            const engine::Vector3 p = t.position + t.velocity * std::max(0.0f, toLine);
            travel = std::hypot(p.x - fist.x, p.z - fist.z) / kFistSpeed;
        } else {
            const float x = t.position.x + t.velocity.x * std::max(0.0f, toLine);
            travel = (std::fabs(fist.x - x) + kWindUp) / kFistSpeed;
        }
        float rank = toLine - travel;
        switch (t.kind) {
            case ThreatKind::Bullet: rank -= 0.15f; break;
            case ThreatKind::Barrel: rank -= 0.25f; break;
            case ThreatKind::Enemy: break;
            // Walls and crates cannot fail the level: they wait until nothing else is near.
            case ThreatKind::Wall:
                if (std::fabs(side) > 2.4f) continue;  // beside the way, not in it
                rank += 1.0f;
                break;
            case ThreatKind::Crate:
                if (std::fabs(side) > 1.3f) continue;
                rank += 1.0f;
                break;
        }
        if (toLine < -0.12f || toLine > horizon || std::fabs(side) > 7) continue;
        if (rank < bestT) {
            bestT = rank;
            best = &t;
        }
    }
    if (!best) {
        striking_ = chosen_ = nullptr;
        return {player.x - 0.45f, lineZ};
    }
    const float toLine = std::max(0.0f, SecondsToLine(*best, lineZ, speed));
    const float atLineX = best->position.x + best->velocity.x * toLine;
    if (best->object != chosen_) {
        // A new choice: how late and how far off this player is with it.
        chosen_ = best->object;
        strikeLate_ = clumsy * 0.18f * random_.Value();
        aimError_ = clumsy * 1.2f * (random_.Value() * 2 - 1);
    }

    if (best->kind == ThreatKind::Bullet) {
        // Stand in its way a little before it reaches the body; it bounces back at whoever
        // fired it.
        striking_ = nullptr;
        const engine::Vector3 w = best->velocity - engine::Vector3(0, 0, speed);
        const float rel = std::max(1.0f, std::hypot(w.x, w.z));
        const float t = std::max(0.0f, SecondsToBody(*best, player, speed) - 1.3f / rel);
        const engine::Vector3 p = best->position + best->velocity * t;
        return {p.x + aimError_ * 0.6f, p.z};
    }
    if (striking_ == best->object && now < strikeUntil_ && (fist.x - atLineX) * side_ > -1.2f) {
        return {atLineX - side_ * kFollowThrough, lineZ};
    }
    striking_ = nullptr;
    side_ = fist.x >= atLineX ? 1 : -1;
    // A burning barrel that touches an enemy goes off at once: swing it towards one.
    if (best->kind == ThreatKind::Barrel) side_ = best->sendTo.x <= atLineX ? 1 : -1;
    const float reach = std::fabs(fist.x - atLineX) / kFistSpeed;
    if (toLine <= reach + 0.02f + strikeLate_ && std::fabs(fist.x - atLineX) > 0.9f) {
        // Swing now: the fist gets there as the target reaches the line.
        striking_ = best->object;
        strikeUntil_ = now + reach + 0.25;
        return {atLineX - side_ * kFollowThrough, lineZ};
    }
    return {atLineX + side_ * kWindUp, lineZ};
}

}  // namespace app
