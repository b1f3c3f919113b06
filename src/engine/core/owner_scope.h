#pragma once
// The span of time something is bound to: a component's scope runs from when something is first
// bound to it until the component is next disabled or destroyed. Event subscriptions, tweens and
// delayed calls bound to the scope end with it, so a component's callbacks can capture `this`
// with no clean-up code of its own (see Component::Listen and Tween::BindTo).

#include <functional>
#include <utility>
#include <vector>

namespace engine {

class OwnerScope {
public:
    OwnerScope() = default;
    OwnerScope(const OwnerScope&) = delete;
    OwnerScope& operator=(const OwnerScope&) = delete;

    /// True until `End`.
    bool Live() const { return live_; }

    /// Runs `end` once when the scope ends (at once when it has ended already). `over` tells when
    /// the binding has finished by itself and `end` is no longer needed; such bindings are dropped
    /// as more are added, so a long scope does not pile them up.
    void OnEnd(std::function<void()> end, std::function<bool()> over) {
        if (!live_) {
            if (end) end();
            return;
        }
        if (hooks_.size() >= pruneAt_) {
            std::erase_if(hooks_, [](const Hook& h) { return h.over && h.over(); });
            pruneAt_ = hooks_.size() * 2 + 8;
        }
        hooks_.push_back({std::move(end), std::move(over)});
    }

    /// Ends the scope: every pending `end` runs once, in the order bound. The engine calls this.
    void End() {
        if (!live_) return;
        live_ = false;
        // An end may bind more (a completion callback starting a tween): those run at once above.
        std::vector<Hook> hooks = std::move(hooks_);
        hooks_.clear();
        for (Hook& h : hooks) {
            if (h.end && !(h.over && h.over())) h.end();
        }
    }

private:
    struct Hook {
        std::function<void()> end;
        std::function<bool()> over;
    };
    std::vector<Hook> hooks_;
    size_t pruneAt_ = 8;
    bool live_ = true;
};

}  // namespace engine
