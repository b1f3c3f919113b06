#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween_core.h"

namespace engine {

namespace detail {

// ---- TweenCore ----

void TweenCore::Goto(double pos) {
    if (Finished()) return;
    if (TargetLost()) {
        Kill();
        return;
    }
    ++busy_;
    position = std::clamp(pos, 0.0, Total());
    const bool atEnd = position + kTimeEpsilon >= Total();
    if (atEnd || position + kTimeEpsilon >= delay) {
        if (!started) {
            started = true;
            state = TweenState::Running;
            OnStart();
        }
        if (state != TweenState::Killed) {
            const float t = duration > 0 ? float((position - delay) / duration) : 1.0f;
            OnApply(atEnd ? 1.0f : Evaluate(ease, t), atEnd);
        }
    }
    --busy_;
    if (state == TweenState::Killed) {
        if (releasePending_) Release();
        return;
    }
    if (atEnd) {
        Finish();
    } else if (completeRequested_) {
        completeRequested_ = false;
        Goto(Total());
    }
}

void TweenCore::Kill() {
    if (Finished()) return;
    state = TweenState::Killed;
    ReleaseWhenIdle();
}

void TweenCore::Complete() {
    if (Finished()) return;
    if (busy_ > 0) {
        completeRequested_ = true;  // the running Goto jumps to the end before it returns
        return;
    }
    Goto(Total());
}

void TweenCore::Release() {
    releasePending_ = false;
    onComplete = nullptr;
}

void TweenCore::ReleaseWhenIdle() {
    if (busy_ > 0) {
        releasePending_ = true;
    } else {
        Release();
    }
}

void TweenCore::Finish() {
    state = TweenState::Complete;
    // Moved out first: the callback may drop the last handle to this tween.
    TweenCallback callback = std::move(onComplete);
    Release();
    if (callback) callback();
}

// ---- SequenceCore ----

void SequenceCore::Goto(double pos) {
    if (Finished()) return;
    if (TargetLost()) {
        Kill();
        return;
    }
    ++busy_;
    double goal = std::clamp(pos, 0.0, Total());
    // Advance in steps that stop at every element's start and end and at every callback, so that
    // starts read values and callbacks run in time order even when one frame jumps far (or to the
    // end, when completing).
    while (true) {
        if (completeRequested_) goal = Total();
        const double wanted = goal - delay;
        if (wanted + kTimeEpsilon < 0) {
            position = goal;  // still waiting for its delay
            break;
        }
        started = true;
        state = TweenState::Running;
        const double reach = std::clamp(wanted, 0.0, duration);
        double next = reach;
        for (const Element& e : elements) {
            for (double key : {e.at, e.End()}) {
                if (key > local + kTimeEpsilon && key < next - kTimeEpsilon) next = key;
            }
        }
        local = next;
        position = delay + next;
        if (!StepElements(next)) break;
        if (completeRequested_ && goal < Total()) continue;  // a callback asked for the end
        if (next + kTimeEpsilon >= reach) break;
    }
    --busy_;
    if (state == TweenState::Killed) {
        if (releasePending_) Release();
        return;
    }
    completeRequested_ = false;
    if (local + kTimeEpsilon >= duration && position + kTimeEpsilon >= Total()) Finish();
}

bool SequenceCore::StepElements(double t) {
    // Index loop over a list that cannot change while the sequence plays (it is locked).
    for (size_t i = 0; i < elements.size(); ++i) {
        Element& e = elements[i];
        if (t + kTimeEpsilon >= e.at) {
            if (e.tween) {
                if (!e.tween->Finished()) e.tween->Goto(t - e.at);
            } else if (!e.fired) {
                e.fired = true;
                if (e.callback) e.callback();
            }
        }
        if (state == TweenState::Killed) return false;
    }
    return true;
}

void SequenceCore::Release() {
    // Killing a sequence kills what it holds; after completion everything in it is finished.
    Elements held = std::move(elements);
    elements.clear();
    for (Element& e : held) {
        if (e.tween) e.tween->Kill();
    }
    TweenCore::Release();
}

namespace {

template <class T> T Interpolate(const T& a, const T& b, float e) { return a + (b - a) * e; }
template <> int Interpolate(const int& a, const int& b, float e) {
    return int(std::lround(double(a) + (double(b) - double(a)) * double(e)));
}
template <> Quaternion Interpolate(const Quaternion& a, const Quaternion& b, float e) {
    return glm::normalize(glm::slerp(a, b, e));
}

template <class T>
class ValueCore final : public TweenCore {
public:
    Tweens::Getter<T> getter;
    Tweens::Setter<T> setter;
    T start{};
    T end{};

protected:
    void OnStart() override {
        if (getter) start = getter();
    }
    void OnApply(float e, bool atEnd) override {
        if (setter) setter(atEnd ? end : Interpolate(start, end, e));
    }
    void Release() override {
        getter = nullptr;
        setter = nullptr;
        TweenCore::Release();
    }
};

}  // namespace
}  // namespace detail

using detail::SequenceCore;
using detail::TweenCore;
using detail::TweenState;

namespace {
// Durations and delays from content may be anything: negative or NaN become 0.
double CheckedSeconds(float seconds, const char* what) {
    if (seconds >= 0 && std::isfinite(seconds)) return seconds;
    Log::Error("Tweens: {} of {} seconds is not a finite non-negative number; using 0", what, seconds);
    return 0;
}
}  // namespace

// ---- Tween ----

bool Tween::IsPlaying() const { return core_ && !core_->Finished(); }
bool Tween::IsComplete() const { return core_ && core_->state == TweenState::Complete; }
float Tween::Duration() const { return core_ ? float(core_->duration) : 0.0f; }
float Tween::Delay() const { return core_ ? float(core_->delay) : 0.0f; }
float Tween::Elapsed() const { return core_ ? float(core_->position) : 0.0f; }

Tween& Tween::SetEase(Ease ease) {
    if (core_) core_->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (!core_) return *this;
    if (core_->Locked()) {
        Log::Error("Tween::SetDelay: the tween has started or is inside a sequence; the delay is unchanged");
        return *this;
    }
    core_->delay = CheckedSeconds(seconds, "a delay");
    return *this;
}

Tween& Tween::SetTarget(const EngineObject& target) {
    if (core_) core_->target = target.Life();
    return *this;
}

Tween& Tween::SetTarget(const Transform& target) {
    if (core_) core_->target = target.Life();
    return *this;
}

Tween& Tween::OnComplete(TweenCallback callback) {
    if (core_ && !core_->Finished()) core_->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::BindTo(Component& owner, OnOwnerGone gone) {
    if (!core_ || core_->Finished()) return *this;
    if (core_->parent) {
        Log::Warning("Tween::BindTo: the tween is inside a sequence, which controls it; bind the sequence");
        return *this;
    }
    // The scope holds a handle, which stays safe once the tween (or its world) is gone; the core
    // drops its closures when it finishes, so nothing holds the owner after that.
    const bool complete = gone == OnOwnerGone::Complete;
    owner.Scope()->OnEnd([handle = *this, complete]() mutable { handle.Kill(complete); },
                         [handle = *this] { return !handle.IsPlaying(); });
    return *this;
}

void Tween::Kill(bool complete) {
    if (!core_ || core_->Finished()) return;
    if (core_->parent) {
        Log::Warning("Tween::Kill: the tween is inside a sequence, which controls it; kill the sequence instead");
        return;
    }
    if (complete) {
        core_->Complete();
    } else {
        core_->Kill();
    }
}

// ---- Sequence ----

bool Sequence::Add(double at, const Tween& tween, const char* what) {
    if (!core_) return false;
    auto& seq = static_cast<SequenceCore&>(*core_);
    if (seq.Locked()) {
        Log::Error("Sequence::{}: the sequence has started, finished or is inside another sequence; nothing added",
                   what);
        return false;
    }
    if (!tween.core_) {
        Log::Error("Sequence::{}: the tween handle is empty; nothing added", what);
        return false;
    }
    TweenCore& t = *tween.core_;
    if (&t == &seq || t.Locked()) {
        Log::Error("Sequence::{}: the tween has started, finished or is in a sequence already; nothing added", what);
        return false;
    }
    t.parent = &seq;
    seq.elements.push_back({at, tween.core_, nullptr, false});
    seq.lastStart = at;
    seq.duration = std::max(seq.duration, at + t.Total());
    return true;
}

Sequence& Sequence::Append(const Tween& tween) {
    if (core_) Add(core_->duration, tween, "Append");
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    Add(CheckedSeconds(atSeconds, "an insertion time"), tween, "Insert");
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (core_) Add(static_cast<SequenceCore&>(*core_).lastStart, tween, "Join");
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (!core_) return *this;
    if (core_->Locked()) {
        Log::Error("Sequence::AppendInterval: the sequence has started or is inside another sequence; nothing added");
        return *this;
    }
    core_->duration += CheckedSeconds(seconds, "an interval");
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback callback) {
    if (core_) InsertCallback(float(core_->duration), std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, TweenCallback callback) {
    if (!core_) return *this;
    auto& seq = static_cast<SequenceCore&>(*core_);
    if (seq.Locked()) {
        Log::Error("Sequence::InsertCallback: the sequence has started or is inside another sequence; nothing added");
        return *this;
    }
    const double at = CheckedSeconds(atSeconds, "a callback time");
    seq.elements.push_back({at, nullptr, std::move(callback), false});
    seq.duration = std::max(seq.duration, at);
    return *this;
}

// ---- Tweens ----

namespace {

// Blocks for the tweens a busy level has playing at once, put on the pool's lists the first
// time a world makes its tweens: bullets flashing as they are struck back, the pieces of a wall
// fading out, blinks, vibration pauses. Busier moments still find their blocks on the lists
// afterwards. Each kind is made for real (and dropped) so that the blocks have its exact size.
constexpr int kWarmValueTweens = 128;
constexpr int kWarmOtherTweens = 32;
constexpr int kWarmSequences = 64;
constexpr int kWarmSequenceElements = 4;  // a sequence's list of up to this many elements

template <class C> void WarmCores(std::vector<std::shared_ptr<TweenCore>>& hold, int count) {
    hold.clear();
    for (int i = 0; i < count; ++i) hold.push_back(detail::MakeCore<C>());
    hold.clear();
}

void WarmTweenPool() {
    static const bool warmed = [] {
        std::vector<std::shared_ptr<TweenCore>> hold;
        hold.reserve(kWarmValueTweens);
        WarmCores<detail::ValueCore<float>>(hold, kWarmValueTweens);
        WarmCores<detail::ValueCore<Vector4>>(hold, kWarmValueTweens);
        WarmCores<detail::ValueCore<Vector3>>(hold, kWarmOtherTweens);
        WarmCores<detail::ValueCore<Vector2>>(hold, kWarmOtherTweens);
        WarmCores<detail::ValueCore<int>>(hold, kWarmOtherTweens);
        WarmCores<detail::ValueCore<Quaternion>>(hold, kWarmOtherTweens);
        WarmCores<TweenCore>(hold, kWarmValueTweens);  // delayed calls
        WarmCores<SequenceCore>(hold, kWarmSequences);
        detail::WarmShortcutCores(kWarmOtherTweens);
        // Element lists as they grow one by one, to the size most sequences reach.
        std::vector<SequenceCore::Elements> lists(kWarmSequences);
        for (int n = 1; n <= kWarmSequenceElements; ++n) {
            for (auto& l : lists) {
                SequenceCore::Elements grown;
                grown.reserve(size_t(n));
                l = std::move(grown);
            }
        }
        return true;
    }();
    (void)warmed;
}

// Room in the playing list for a busy level's tweens, so that starting one does not grow it.
constexpr size_t kPlayingCapacity = 512;

}  // namespace

Tweens::Tweens(World& world) : System(world), shakeRandom_(0x5eed) {
    WarmTweenPool();
    playing_.reserve(kPlayingCapacity);
}

Tweens::~Tweens() { KillAll(false); }

template <class T>
Tween Tweens::To(std::type_identity_t<Getter<T>> getter, std::type_identity_t<Setter<T>> setter, const T& end,
                 float duration) {
    auto core = detail::MakeCore<detail::ValueCore<T>>();
    core->getter = std::move(getter);
    core->setter = std::move(setter);
    core->end = end;
    core->duration = CheckedSeconds(duration, "a duration");
    return Play(std::move(core));
}

template Tween Tweens::To<float>(Getter<float>, Setter<float>, const float&, float);
template Tween Tweens::To<int>(Getter<int>, Setter<int>, const int&, float);
template Tween Tweens::To<Vector2>(Getter<Vector2>, Setter<Vector2>, const Vector2&, float);
template Tween Tweens::To<Vector3>(Getter<Vector3>, Setter<Vector3>, const Vector3&, float);
template Tween Tweens::To<Vector4>(Getter<Vector4>, Setter<Vector4>, const Vector4&, float);
template Tween Tweens::To<Quaternion>(Getter<Quaternion>, Setter<Quaternion>, const Quaternion&, float);

Sequence Tweens::CreateSequence() {
    auto core = detail::MakeCore<SequenceCore>();
    playing_.push_back(core);
    return Sequence(std::move(core));
}

Tween Tweens::DelayedCall(float seconds, TweenCallback callback) {
    auto core = detail::MakeCore<TweenCore>();
    core->duration = CheckedSeconds(seconds, "a delayed call");
    core->onComplete = std::move(callback);
    return Play(std::move(core));
}

Tween Tweens::Play(std::shared_ptr<TweenCore> core) {
    playing_.push_back(core);
    return Tween(std::move(core));
}

int Tweens::PlayingCount() const {
    int n = 0;
    for (const auto& c : playing_) n += !c->parent && !c->Finished();
    return n;
}

void Tweens::KillAll(bool complete) {
    // A copy: completion callbacks may start new tweens, which stay playing.
    const auto all = playing_;
    for (const auto& c : all) {
        if (c->parent || c->Finished()) continue;
        if (complete) {
            c->Complete();
        } else {
            c->Kill();
        }
    }
    // During an update (from a callback) the update's own loop drops them when it is done.
    if (!updating_) std::erase_if(playing_, [](const auto& c) { return c->parent || c->Finished(); });
}

void Tweens::OnAfterUpdate(float dt) {
    // Tweens started by callbacks during this update are appended and first play next frame.
    const size_t count = playing_.size();
    updating_ = true;
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<TweenCore> c = playing_[i];  // held: a callback may drop every handle
        if (c->parent || c->Finished()) continue;
        c->Goto(c->position + double(dt));
    }
    updating_ = false;
    std::erase_if(playing_, [](const auto& c) { return c->parent || c->Finished(); });
}

void Tweens::OnWorldEnding() { KillAll(false); }

}  // namespace engine
