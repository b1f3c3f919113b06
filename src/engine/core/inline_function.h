#pragma once
// A callable kept inside the object: like std::function, but it never allocates. A callable
// (a lambda and its captures) larger than `Capacity` bytes does not compile; capture a pointer
// or a reference to bigger state instead. For callbacks made while a level plays (tweens).

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/assert.h"

namespace engine {

template <class Signature, size_t Capacity>
class InlineFunction;

template <class R, class... A, size_t Capacity>
class InlineFunction<R(A...), Capacity> {
public:
    InlineFunction() noexcept = default;
    InlineFunction(std::nullptr_t) noexcept {}

    /// Stores a copy of `f`. A null function pointer or an empty std::function stores nothing.
    template <class F, class D = std::decay_t<F>,
              class = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, A...>>>
    InlineFunction(F&& f) {
        static_assert(sizeof(D) <= Capacity, "the callable is too large for this InlineFunction: capture less");
        static_assert(alignof(D) <= alignof(std::max_align_t), "the callable is over-aligned");
        static_assert(std::is_copy_constructible_v<D>, "the callable must be copyable");
        if constexpr (std::is_constructible_v<bool, const D&>) {
            if (!static_cast<bool>(f)) return;
        }
        ::new (static_cast<void*>(storage_)) D(std::forward<F>(f));
        ops_ = &kOps<D>;
    }

    InlineFunction(const InlineFunction& other) {
        if (other.ops_) other.ops_->copy(storage_, other.storage_);
        ops_ = other.ops_;
    }
    InlineFunction(InlineFunction&& other) noexcept {
        if (other.ops_) other.ops_->move(storage_, other.storage_);
        ops_ = other.ops_;
        other.ops_ = nullptr;
    }
    InlineFunction& operator=(const InlineFunction& other) {
        if (this != &other) {
            InlineFunction copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    InlineFunction& operator=(InlineFunction&& other) noexcept {
        if (this != &other) {
            Reset();
            if (other.ops_) other.ops_->move(storage_, other.storage_);
            ops_ = other.ops_;
            other.ops_ = nullptr;
        }
        return *this;
    }
    InlineFunction& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    ~InlineFunction() { Reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }

    /// Calls the stored callable, which must be set (an empty one asserts, then returns `R{}`).
    R operator()(A... args) const {
        if (!ops_) [[unlikely]] {
            ENGINE_ASSERT_MSG(ops_, "an empty InlineFunction was called");
            return R();
        }
        return ops_->invoke(const_cast<unsigned char*>(storage_), std::forward<A>(args)...);
    }

private:
    struct Ops {
        R (*invoke)(void*, A&&...);
        void (*copy)(void* to, const void* from);
        void (*move)(void* to, void* from);  // also destroys `from`
        void (*destroy)(void*);
    };
    template <class D>
    static constexpr Ops kOps = {
        [](void* f, A&&... args) -> R { return (*static_cast<D*>(f))(std::forward<A>(args)...); },
        [](void* to, const void* from) { ::new (to) D(*static_cast<const D*>(from)); },
        [](void* to, void* from) {
            ::new (to) D(std::move(*static_cast<D*>(from)));
            static_cast<D*>(from)->~D();
        },
        [](void* f) { static_cast<D*>(f)->~D(); },
    };

    void Reset() noexcept {
        if (ops_) ops_->destroy(storage_);
        ops_ = nullptr;
    }

    alignas(std::max_align_t) unsigned char storage_[Capacity];
    const Ops* ops_ = nullptr;
};

}  // namespace engine
