#pragma once
// Multicast event with subscription tokens. Listeners may subscribe or unsubscribe (themselves or
// others) while the event is being invoked: a listener removed during an invoke is not called
// afterwards, one added during an invoke is first called by the next invoke. A listener bound to
// an owner's scope (Component::Listen) is dropped once that scope ends.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/owner_scope.h"

namespace engine {

template <class... Args>
class Event {
public:
    using Token = uint64_t;
    using Listener = std::function<void(Args...)>;

    /// Adds a listener; the token removes it again.
    Token Subscribe(Listener listener) { return Subscribe(nullptr, std::move(listener)); }
    /// Adds a listener that is dropped once `scope` has ended (null: never); the token removes it
    /// earlier. Components use `Listen`, which passes their own scope.
    Token Subscribe(std::shared_ptr<const OwnerScope> scope, Listener listener) {
        const Token token = ++lastToken_;
        (invoking_ > 0 ? added_ : listeners_).push_back({token, std::move(listener), std::move(scope)});
        return token;
    }
    /// Removes the listener with `token`; unknown tokens are ignored.
    void Unsubscribe(Token token) {
        for (auto& l : listeners_) {
            if (l.token == token) l.token = 0;
        }
        for (auto& l : added_) {
            if (l.token == token) l.token = 0;
        }
        if (invoking_ == 0) Compact();
    }
    /// Calls every listener in subscription order. A listener that throws ends the call; the
    /// event stays usable.
    void Invoke(Args... args) {
        struct Calling {
            Event& e;
            ~Calling() {
                if (--e.invoking_ == 0) e.Compact();
            }
        } calling{*this};
        ++invoking_;
        // Listeners are called in place: while any invoke runs, new ones wait in `added_` and
        // removed ones stay (marked) in the list, so the one being called never moves.
        const size_t count = listeners_.size();
        const size_t added = added_.size();
        for (size_t i = 0; i < count; ++i) {
            if (!Live(listeners_[i])) continue;
            listeners_[i].fn(args...);
        }
        // Those added during an outer invoke still running were there before this one started:
        // they are called too. That list may grow meanwhile, so each is called through a copy.
        for (size_t i = 0; i < added; ++i) {
            if (!Live(added_[i])) continue;
            Listener fn = added_[i].fn;
            fn(args...);
        }
    }
    /// Removes every listener.
    void Clear() {
        for (auto& l : listeners_) l.token = 0;
        for (auto& l : added_) l.token = 0;
        if (invoking_ == 0) Compact();
    }
    size_t ListenerCount() const {
        size_t n = 0;
        for (const auto& l : listeners_) n += Live(l);
        for (const auto& l : added_) n += Live(l);
        return n;
    }
    bool Empty() const { return ListenerCount() == 0; }

private:
    struct Entry {
        Token token;  // 0 once unsubscribed
        Listener fn;
        std::shared_ptr<const OwnerScope> scope;
    };
    static bool Live(const Entry& e) { return e.token != 0 && (!e.scope || e.scope->Live()); }
    void Compact() {
        std::erase_if(listeners_, [](const Entry& e) { return !Live(e); });
        for (Entry& e : added_) {
            if (Live(e)) listeners_.push_back(std::move(e));
        }
        added_.clear();
    }
    std::vector<Entry> listeners_;
    std::vector<Entry> added_;  // subscribed while an invoke runs; joins `listeners_` after it
    Token lastToken_ = 0;
    int invoking_ = 0;
};

}  // namespace engine
