#pragma once
// The tween engine's internals: what a handle points at. Engine code only (the tween shortcuts
// build their own kinds of tween on it); game code uses tween.h.

#include <memory>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/scene/ref.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween.h"

namespace engine::detail {

/// A new core of type C (a TweenCore), with its shared count, in one block of the pool.
template <class C> std::shared_ptr<C> MakeCore() { return std::allocate_shared<C>(PoolAllocator<C>()); }

/// Times closer than this (seconds) count as equal, so that sums of frame times land on ends.
inline constexpr double kTimeEpsilon = 1e-6;

enum class TweenState { Waiting, Running, Complete, Killed };

/// One tween on its own time line: [0, delay) waiting, then [delay, delay + duration] playing.
class TweenCore {
public:
    virtual ~TweenCore() = default;

    double delay = 0;
    double duration = 0;
    Ease ease = kDefaultEase;
    TweenCallback onComplete;
    std::shared_ptr<LifeFlag> target;  // set when bound: a dead target stops the tween
    TweenCore* parent = nullptr;       // the sequence holding this tween, if any

    TweenState state = TweenState::Waiting;
    bool started = false;  // start values have been read
    double position = 0;   // seconds played on the own time line, delay included

    double Total() const { return delay + duration; }
    bool Finished() const { return state == TweenState::Complete || state == TweenState::Killed; }
    bool TargetLost() const { return target && !target->alive; }
    /// True once the tween can no longer be set up (delay, contents).
    bool Locked() const { return started || position > 0 || parent != nullptr || Finished(); }
    virtual bool IsSequence() const { return false; }

    /// Moves the tween to `pos` on its own time line (clamped to [0, Total]): starts it, writes
    /// its value, completes it and runs its callbacks as that time is passed.
    virtual void Goto(double pos);
    /// Stops without completing; callbacks do not run.
    void Kill();
    /// Jumps to the end, running what is pending; see Tween::Kill.
    void Complete();

protected:
    /// Reads the start values (when the time line reaches the start).
    virtual void OnStart() {}
    /// Writes the value for eased progress `e`; `atEnd` asks for the exact end value.
    virtual void OnApply(float /*e*/, bool /*atEnd*/) {}
    /// Drops the closures (and contents) a finished tween no longer needs, which also breaks
    /// cycles of callbacks that hold their own tween's handle.
    virtual void Release();
    /// Marks the tween complete, releases it and runs its completion callback.
    void Finish();
    /// Releases now, or when the running Goto returns.
    void ReleaseWhenIdle();

    int busy_ = 0;                   // depth of Goto calls on this tween
    bool releasePending_ = false;    // killed while busy: release when Goto returns
    bool completeRequested_ = false; // completed while busy: jump to the end before returning
};

/// A time line of tweens and callbacks.
class SequenceCore final : public TweenCore {
public:
    struct Element {
        double at = 0;                        // start time within the sequence
        std::shared_ptr<TweenCore> tween;     // a tween, or
        TweenCallback callback;               // a callback at `at`
        bool fired = false;
        double End() const { return tween ? at + tween->Total() : at; }
    };

    SequenceCore() { ease = Ease::Linear; }
    bool IsSequence() const override { return true; }
    void Goto(double pos) override;
    void KillContents();

    using Elements = std::vector<Element, PoolAllocator<Element>>;
    Elements elements;
    double lastStart = 0;  // start of the tween added last, for Join
    double local = -1;     // time reached within the sequence; -1 before its start

protected:
    void Release() override;

private:
    // Moves every element to sequence time `t`, in insertion order. False when the sequence was
    // killed meanwhile.
    bool StepElements(double t);
};

/// Puts blocks for `count` of each kind of tween the transform shortcuts make on the pool's lists.
void WarmShortcutCores(int count);

}  // namespace engine::detail
