#pragma once
// Tweens: values animated over time along ease curves, sequences of tweens on one time line,
// delayed calls and shakes. The world's `Tweens` system advances every playing tween once per
// frame, after every Update and before LateUpdate, by the frame's scaled time; the same frame
// times give the same values and callbacks in the same order.
//
// Lifetime: a tween starts playing in the first tween update after it was created (the same
// frame when it is created in Update), reads its start value through its getter when its own
// time reaches its start (after its delay, or when its sequence reaches it), and is dropped by
// the system once it completes or is killed. `Tween` and `Sequence` are handles: copies refer to
// the same tween, and a handle stays safe to query and to kill after the tween or even the world
// is gone.

#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/inline_function.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/scene/world.h"
#include "engine/tween/ease.h"

namespace engine {

class Component;
class EngineObject;
class Transform;

namespace detail {
class TweenCore;
}

/// Bytes a tween's getter, setter or callback may capture: they are kept inside the tween, so
/// that starting one while a level plays does not touch the heap. Capture pointers or `Ref`s.
inline constexpr size_t kTweenCallableBytes = 48;
/// A completion or sequence callback.
using TweenCallback = InlineFunction<void(), kTweenCallableBytes>;

/// How a rotation tween reaches its end Euler angles.
enum class RotateMode {
    Folded,     // each angle turns by end − start taken the shorter way (at most half a turn;
                // exactly half a turn keeps the sign of end − start)
    Beyond360,  // each angle turns by the plain end − start, so (0, 0, 360) from (0, 0, 180) turns
                // a half turn counter-clockwise instead of standing still
};

/// What a tween bound to a component does when the component is disabled or destroyed.
enum class OnOwnerGone {
    Kill,      // stops where it is; no callback of it runs
    Complete,  // jumps to its end at once, running its pending callbacks (as `Kill(true)`)
};

/// Handle of one tween (or sequence). Default-constructed handles refer to nothing; every call on
/// them is a no-op and every query false.
class Tween {
public:
    Tween() = default;

    /// True when this handle refers to a tween, finished or not.
    bool IsValid() const { return core_ != nullptr; }
    /// True from creation until the tween completes or is killed (also while it waits its delay).
    bool IsPlaying() const;
    /// True once the tween has reached its end, by playing or by `Kill(true)`.
    bool IsComplete() const;
    /// Seconds from the start (after the delay) to the end; for a sequence, its last element's end.
    float Duration() const;
    /// Seconds waited before the tween starts.
    float Delay() const;
    /// Seconds played so far, delay included.
    float Elapsed() const;

    /// Sets the ease curve of the value (default out-quad; shakes default to linear). A sequence
    /// plays its time line linearly and ignores its own ease.
    Tween& SetEase(Ease ease);
    /// Waits `seconds` (≥ 0) before starting. Refused (with a log line) once the tween has
    /// started playing or has been put into a sequence.
    Tween& SetDelay(float seconds);
    /// Binds the tween to `target`: once the target's destruction has taken effect the tween stops
    /// without touching anything or calling back. Transform shortcuts bind their object themselves.
    Tween& SetTarget(const EngineObject& target);
    Tween& SetTarget(const Transform& target);
    /// `callback` runs once when the tween reaches its end, also through `Kill(true)`; it replaces
    /// any earlier one.
    Tween& OnComplete(TweenCallback callback);
    /// Binds the tween and its callbacks to `owner`: when the owner is next disabled or destroyed,
    /// the tween is killed (or completed, with OnOwnerGone::Complete) at that moment, so its
    /// callbacks may capture the owner with no clean-up code in OnDisable. Bind top-level tweens
    /// and sequences; a tween inside a sequence goes with its sequence.
    Tween& BindTo(Component& owner, OnOwnerGone gone = OnOwnerGone::Kill);

    /// Stops the tween. With `complete`, it first jumps to its end: every value of the tween (for
    /// a sequence: of every tween in it, also those not reached yet) takes its end value and every
    /// pending callback runs once, in time order, the completion callback last. A finished tween
    /// is left alone; a tween inside a sequence is controlled by its sequence and is left alone
    /// too (with a log line).
    void Kill(bool complete = false);

    friend bool operator==(const Tween& a, const Tween& b) { return a.core_ == b.core_; }

protected:
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}
    std::shared_ptr<detail::TweenCore> core_;

    friend class Tweens;
    friend class Sequence;
};

/// A time line of tweens and callbacks, played as one tween. Its duration is the end of its last
/// element. Elements can be added only until the sequence starts playing or is itself put into a
/// sequence; an element must be a tween that has not started and is in no other sequence.
class Sequence : public Tween {
public:
    Sequence() = default;

    /// Adds `tween` at the current end of the sequence.
    Sequence& Append(const Tween& tween);
    /// Adds `tween` to start `atSeconds` after the sequence's start (it may lengthen the sequence).
    Sequence& Insert(float atSeconds, const Tween& tween);
    /// Adds `tween` at the start time of the tween added last (0 when there is none).
    Sequence& Join(const Tween& tween);
    /// Lengthens the sequence by `seconds` of nothing.
    Sequence& AppendInterval(float seconds);
    /// Calls `callback` at the current end of the sequence.
    Sequence& AppendCallback(TweenCallback callback);
    /// Calls `callback` when the sequence reaches `atSeconds`.
    Sequence& InsertCallback(float atSeconds, TweenCallback callback);

    // The Tween setters, returning the sequence for chaining.
    Sequence& SetDelay(float seconds) { Tween::SetDelay(seconds); return *this; }
    Sequence& SetTarget(const EngineObject& target) { Tween::SetTarget(target); return *this; }
    Sequence& SetTarget(const Transform& target) { Tween::SetTarget(target); return *this; }
    Sequence& OnComplete(TweenCallback callback) { Tween::OnComplete(std::move(callback)); return *this; }
    Sequence& BindTo(Component& owner, OnOwnerGone gone = OnOwnerGone::Kill) { Tween::BindTo(owner, gone); return *this; }

private:
    friend class Tweens;
    explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}
    bool Add(double at, const Tween& tween, const char* what);
};

/// The world's tween facility: `world.Get<Tweens>()`.
class Tweens : public System {
public:
    template <class T> using Getter = InlineFunction<T(), kTweenCallableBytes>;
    template <class T> using Setter = InlineFunction<void(T), kTweenCallableBytes>;

    explicit Tweens(World& world);
    ~Tweens() override;

    /// A tween of a value from what `getter` returns when the tween starts to `end`, over
    /// `duration` seconds, written through `setter` on every update and exactly `end` at the end.
    /// T is float, int (rounded to the nearest whole number on the way), Vector2, Vector3,
    /// Vector4 / Color (per component) or Quaternion (spherical, the shorter way).
    template <class T>
    Tween To(std::type_identity_t<Getter<T>> getter, std::type_identity_t<Setter<T>> setter, const T& end,
             float duration);
    /// An empty sequence, playing from the next tween update.
    Sequence CreateSequence();
    /// Calls `callback` once `seconds` of scaled time have passed. Kill it to cancel the call, or
    /// bind it to a component (`BindTo`) to cancel it when the component is disabled or destroyed.
    Tween DelayedCall(float seconds, TweenCallback callback);

    /// Number of tweens and sequences playing at the top level (not counting their contents).
    int PlayingCount() const;
    /// Kills every playing tween, completing each first when `complete`.
    void KillAll(bool complete = false);
    /// The random source of shakes; seed it to choose a waveform. Each shake draws its waveform
    /// when it is created.
    Random& ShakeRandom() { return shakeRandom_; }

    /// Takes a tween built by a shortcut (engine code only) into the playing list.
    Tween Play(std::shared_ptr<detail::TweenCore> core);

    void OnAfterUpdate(float dt) override;
    void OnWorldEnding() override;

private:
    std::vector<std::shared_ptr<detail::TweenCore>> playing_;
    Random shakeRandom_;
    bool updating_ = false;  // inside OnAfterUpdate: the playing list must keep its length
};

// ---- Transform shortcuts: each binds the transform's object as its target. ----

/// Local scale to `end`.
Tween TweenLocalScale(Transform& transform, const Vector3& end, float duration);
/// One axis (0 = x, 1 = y, 2 = z) of the local scale to `end`; the other two are left alone.
Tween TweenLocalScaleAxis(Transform& transform, int axis, float end, float duration);
/// Local position to `end`.
Tween TweenLocalMove(Transform& transform, const Vector3& end, float duration);
/// World rotation to the Euler angles `endDegrees`, interpolating each Euler angle.
Tween TweenRotation(Transform& transform, const Vector3& endDegrees, float duration,
                    RotateMode mode = RotateMode::Folded);
/// Local rotation to the Euler angles `endDegrees`, as `TweenRotation`.
Tween TweenLocalRotation(Transform& transform, const Vector3& endDegrees, float duration,
                         RotateMode mode = RotateMode::Folded);

/// Shake of the local position about where it is when the shake starts. The offset swings
/// `vibrato` times (at least once) over `duration`, in directions drawn on all three axes: each
/// swing heads back the way the previous came, turned by a random angle of up to `randomness`
/// degrees (0: a straight back-and-forth line; 180: any direction). Swings reach `strength` world
/// units, shrinking linearly towards the end when `fadeOut`. The shake starts and ends exactly at
/// the rest position, never snapping to whole units. Linear ease unless one is set.
Tween ShakeLocalPosition(Transform& transform, float duration, float strength, int vibrato = 10,
                         float randomness = 90, bool fadeOut = true);

}  // namespace engine
