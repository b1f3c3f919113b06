// Tweens of transforms: scale, position, rotation and the position shake.

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_core.h"

namespace engine {

namespace {

Tweens& TweensOf(Transform& t) { return t.Object().GetWorld().Get<Tweens>(); }

// Difference of two angles in degrees taken the shorter way, in [-180, 180]; exactly half a turn
// keeps its sign, so that 180 → 0 falls and 0 → 180 rises.
float FoldDegrees(float d) {
    // fmod keeps the sign of its input and leaves a value inside (-360, 360), so one correction by
    // a full turn is enough: 270 becomes -90, and -450 becomes -90.
    d = std::fmod(d, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// Interpolates the three angles separately rather than the orientation, so without folding a tween
// from 0 to 720 makes two full turns.
class EulerRotationCore final : public detail::TweenCore {
public:
    Transform* transform = nullptr;  // guarded by the target: untouched once the object is gone
    bool local = false;
    RotateMode mode = RotateMode::Folded;
    Vector3 end{0};

protected:
    void OnStart() override {
        // Read when the time line reaches the start, so turns made during the delay are taken into
        // account.
        start_ = local ? transform->LocalEulerAngles() : transform->EulerAngles();
        delta_ = end - start_;
        if (mode == RotateMode::Folded) {
            // From 350 to 10 the raw difference is -340; folded it is 20, and the turn runs on
            // through 360 instead of nearly all the way back.
            for (int i = 0; i < 3; ++i) delta_[i] = FoldDegrees(delta_[i]);
        }
    }
    void OnApply(float e, bool atEnd) override {
        // The end is rebuilt from start and difference: with folding, 350 to 10 ends at 370, the
        // same orientation as 10.
        const Quaternion q = Euler(atEnd ? start_ + delta_ : start_ + delta_ * e);
        if (local) {
            transform->SetLocalRotation(q);
        } else {
            transform->SetRotation(q);
        }
    }

private:
    Vector3 start_{0};
    Vector3 delta_{0};
};

// Plays back a path prepared by ShakeLocalPosition. Positions are written as rest plus offset, so
// other changes to the local position during the shake are overwritten.
class ShakeCore final : public detail::TweenCore {
public:
    Transform* transform = nullptr;  // guarded by the target
    std::vector<Vector3, PoolAllocator<Vector3>> offsets;  // the swing points, rest (zero) first and last

protected:
    void OnStart() override { rest_ = transform->LocalPosition(); }
    void OnApply(float e, bool atEnd) override {
        // With fewer than two points there is no run to interpolate, and the unsigned `size() - 2`
        // below would wrap.
        if (atEnd || offsets.size() < 2) {
            transform->SetLocalPosition(rest_);
            return;
        }
        // Straight runs between the swing points, each of equal length in time.
        const float segments = float(offsets.size() - 1);
        // Clamped because an ease may overshoot, and a negative value must not reach the cast to
        // size_t. With 4 points, e = 0.5 gives s = 1.5: half way along the second run.
        const float s = std::clamp(e, 0.0f, 1.0f) * segments;
        // At e = 1 the index would be the last point, leaving no `i + 1`; capping it makes f equal
        // 1 instead.
        const size_t i = std::min(size_t(s), offsets.size() - 2);
        const float f = s - float(i);
        transform->SetLocalPosition(rest_ + offsets[i] + (offsets[i + 1] - offsets[i]) * f);
    }

private:
    Vector3 rest_{0};
};

// Retries vectors shorter than 0.01, whose direction is poorly defined, and gives up after 16 so
// that the loop is bounded.
Vector3 RandomDirection(Random& random) {
    for (int tries = 0; tries < 16; ++tries) {
        const Vector3 v = random.InsideUnitSphere();
        if (SqrMagnitude(v) > 1e-4f) return glm::normalize(v);
    }
    return Vec3::up;
}

// `dir` turned about a random axis square to it by a random angle in [0, maxDegrees].
Vector3 TurnRandomly(const Vector3& dir, float maxDegrees, Random& random) {
    if (maxDegrees <= 0) return dir;
    Vector3 axis{0};
    // A random direction almost parallel to `dir` gives a cross product near zero, which is no
    // usable axis, hence the retries.
    for (int tries = 0; tries < 16 && SqrMagnitude(axis) < 1e-6f; ++tries) {
        axis = glm::cross(dir, RandomDirection(random));
    }
    if (SqrMagnitude(axis) < 1e-6f) return dir;
    const float angle = random.Range(0.0f, maxDegrees);
    // Normalised again because each swing is turned from the previous one, and rounding errors
    // would add up.
    return glm::normalize(AngleAxis(angle, axis) * dir);
}

}  // namespace

namespace detail {
void WarmShortcutCores(int count) {
    // Holding a whole batch at once makes the pool provide `count` separate blocks; releasing them
    // one by one would let a single block be reused. `count` must not be negative.
    std::vector<std::shared_ptr<TweenCore>> hold;
    hold.reserve(size_t(count));
    for (int i = 0; i < count; ++i) hold.push_back(MakeCore<EulerRotationCore>());
    hold.clear();
    for (int i = 0; i < count; ++i) hold.push_back(MakeCore<ShakeCore>());
}
}  // namespace detail

Tween TweenLocalScale(Transform& transform, const Vector3& end, float duration) {
    // The closures keep a bare pointer; binding the target is what stops the tween once the object
    // is gone.
    Transform* t = &transform;
    return TweensOf(transform)
        .To<Vector3>([t] { return t->LocalScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, end, duration)
        .SetTarget(transform);
}

Tween TweenLocalScaleAxis(Transform& transform, int axis, float end, float duration) {
    if (axis < 0 || axis > 2) {
        Log::Error("TweenLocalScaleAxis: axis {} is not 0, 1 or 2; using 0", axis);
        axis = 0;
    }
    Transform* t = &transform;
    return TweensOf(transform)
        .To<float>([t, axis] { return t->LocalScale()[axis]; },
                   [t, axis](float v) {
                       // Reads the current scale on each write and replaces one component, so
                       // tweens on different axes can run together.
                       Vector3 s = t->LocalScale();
                       s[axis] = v;
                       t->SetLocalScale(s);
                   },
                   end, duration)
        .SetTarget(transform);
}

Tween TweenLocalMove(Transform& transform, const Vector3& end, float duration) {
    Transform* t = &transform;
    return TweensOf(transform)
        .To<Vector3>([t] { return t->LocalPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, end, duration)
        .SetTarget(transform);
}

namespace {
Tween RotationTween(Transform& transform, const Vector3& endDegrees, float duration, RotateMode mode, bool local) {
    auto core = detail::MakeCore<EulerRotationCore>();
    core->transform = &transform;
    core->local = local;
    core->mode = mode;
    core->end = endDegrees;
    // Negative, infinite and NaN durations become 0; NaN already fails the first comparison.
    core->duration = duration >= 0 && std::isfinite(duration) ? duration : 0.0;
    return TweensOf(transform).Play(std::move(core)).SetTarget(transform);
}
}  // namespace

Tween TweenRotation(Transform& transform, const Vector3& endDegrees, float duration, RotateMode mode) {
    return RotationTween(transform, endDegrees, duration, mode, false);
}

Tween TweenLocalRotation(Transform& transform, const Vector3& endDegrees, float duration, RotateMode mode) {
    return RotationTween(transform, endDegrees, duration, mode, true);
}

// Builds the whole path up front: rest, the swings, rest again. With vibrato 3, strength 1 and
// fade-out the swings reach 1, 2/3 and 1/3, and each of the four runs takes a quarter of the
// duration.
Tween ShakeLocalPosition(Transform& transform, float duration, float strength, int vibrato, float randomness,
                         bool fadeOut) {
    Tweens& tweens = TweensOf(transform);
    Random& random = tweens.ShakeRandom();
    auto core = detail::MakeCore<ShakeCore>();
    core->transform = &transform;
    core->ease = Ease::Linear;
    core->duration = duration >= 0 && std::isfinite(duration) ? duration : 0.0;
    // At least one swing, which also keeps the fade's divisor above zero.
    const int swings = std::max(1, vibrato);
    const float maxTurn = std::clamp(randomness, 0.0f, 180.0f);
    core->offsets.reserve(size_t(swings) + 2);
    core->offsets.push_back(Vec3::zero);
    Vector3 dir = RandomDirection(random);
    for (int i = 0; i < swings; ++i) {
        const float fade = fadeOut ? float(swings - i) / float(swings) : 1.0f;
        core->offsets.push_back(dir * (strength * fade));
        // With randomness 0 this is an exact reversal, so the shake stays on one line.
        dir = TurnRandomly(-dir, maxTurn, random);  // head back, turned a little
    }
    core->offsets.push_back(Vec3::zero);
    return tweens.Play(std::move(core)).SetTarget(transform);
}

}  // namespace engine
