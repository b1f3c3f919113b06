#include "app/newcomer.h"

#include <algorithm>
#include <cmath>

namespace app {

float NewcomerHand::Scale(const engine::Vector2& screen) {
    return std::max(0.05f, std::min(screen.x / 540.0f, screen.y / 960.0f));
}

void NewcomerHand::Reset() {
    Lift();
    seen_.clear();
    nextTick_ = -1;
    placed_ = false;
}

bool NewcomerHand::Toward(const engine::Vector2& goal, float step) {
    const engine::Vector2 d = goal - finger_;
    const float len = std::hypot(d.x, d.y);
    if (len <= step) {
        finger_ = goal;
        return true;
    }
    finger_ += d * (step / len);
    return false;
}

const DrawnThing* NewcomerHand::Choose(const ScreenView& view, double now) const {
    // Ahead: not yet passed below the glove. Nearest: lowest on the screen, where the character
    // runs, so the first to arrive.
    const float behind = view.gloveShown ? view.glove.y - kBehind * Scale(view.size) : 0;
    const DrawnThing* best = nullptr;
    for (const DrawnThing& t : view.things) {
        if (t.at.y < behind) continue;
        const auto seen = std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.id == t.id; });
        if (seen == seen_.end() || now + 1e-9 < seen->reactAt) continue;
        if (!best || t.at.y < best->at.y) best = &t;
    }
    return best;
}

void NewcomerHand::Lift() {
    down_ = false;
    phase_ = Phase::Up;
    target_ = 0;
}

void NewcomerHand::See(const ScreenView& view, double now) {
    // What is new on the screen is noticed now, and acted on only after the reaction time.
    for (const DrawnThing& t : view.things) {
        if (std::none_of(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.id == t.id; })) {
            seen_.push_back({t.id, now + kReactionSeconds + kReactionSpread * double(random_.Value())});
        }
    }
}

FingerAction NewcomerHand::Update(const ScreenView& view, double now) {
    See(view, now);
    const float scale = Scale(view.size);
    if (!placed_) {
        finger_ = {view.size.x * 0.5f, view.size.y * 0.25f};  // where a thumb rests
        placed_ = true;
    }

    // The input ticks, on a 60 Hz grid from the first frame seen.
    if (nextTick_ < 0) nextTick_ = now;
    if (now + 1e-9 < nextTick_) return {};
    while (nextTick_ <= now + 1e-9) nextTick_ += 1.0 / kInputHz;

    const float step = kFingerSpeed * scale / float(kInputHz);
    if (phase_ == Phase::Swiping) {
        if (finger_ == swipeEnd_) {
            phase_ = Phase::Up;
            down_ = false;
            target_ = 0;
            return {FingerAction::Kind::Release, finger_};
        }
        Toward(swipeEnd_, step);
        return {FingerAction::Kind::Move, finger_};
    }

    const DrawnThing* target = Choose(view, now);
    if (!target) {
        target_ = 0;
        if (!down_) return {};
        down_ = false;
        phase_ = Phase::Up;
        return {FingerAction::Kind::Release, finger_};
    }
    if (target->id != target_) {
        target_ = target->id;
        aim_ = {random_.Range(-kAimError, kAimError) * scale, random_.Range(-kAimError, kAimError) * scale};
    }
    // Below the in-game screen's buttons along the top, and on the screen.
    const engine::Vector2 goal{std::clamp(target->at.x + aim_.x, 2.0f, view.size.x - 2),
                               std::clamp(target->at.y + aim_.y, 2.0f, view.size.y * 0.84f)};

    if (!down_) {
        // The hand travels above the screen and touches down on the threat.
        if (!Toward(goal, step)) return {};
        down_ = true;
        phase_ = Phase::Tracking;
        return {FingerAction::Kind::Press, finger_};
    }
    if (view.gloveShown && glm::distance(view.glove, target->at) <= kNear * scale) {
        // Through it, from the glove's side to the other, towards the middle when level with it.
        float dir = target->at.x > view.glove.x ? 1.0f : -1.0f;
        if (std::fabs(target->at.x - view.glove.x) < 1) dir = target->at.x > view.size.x * 0.5f ? -1.0f : 1.0f;
        swipeEnd_ = {std::clamp(finger_.x + dir * kSwipeLength * scale, 2.0f, view.size.x - 2), finger_.y};
        phase_ = Phase::Swiping;
        Toward(swipeEnd_, step);
        return {FingerAction::Kind::Move, finger_};
    }
    const engine::Vector2 before = finger_;
    Toward(goal, step);
    if (finger_ == before) return {};
    return {FingerAction::Kind::Move, finger_};
}

}  // namespace app
