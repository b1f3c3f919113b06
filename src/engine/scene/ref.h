#pragma once
// Weak handles to scene objects and components.

#include <cstdint>
#include <memory>

#include "engine/core/assert.h"

namespace engine {

/// Shared liveness flag of an engine object; cleared when its destruction takes effect.
struct LifeFlag {
    bool alive = true;
};

/// Base of everything a `Ref` can point at: scene objects and components.
class EngineObject {
public:
    EngineObject();
    virtual ~EngineObject();
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;

    /// Unique id within the process, increasing in creation order; never reused.
    uint64_t InstanceId() const { return id_; }
    /// True until the destruction of this object has taken effect.
    bool IsAlive() const { return life_->alive; }
    /// True once `Destroy` was called on this object (or a parent), even before it takes effect.
    bool IsDestroying() const { return destroying_; }

    const std::shared_ptr<LifeFlag>& Life() const { return life_; }

protected:
    friend class World;
    friend class Scene;
    bool destroying_ = false;

private:
    std::shared_ptr<LifeFlag> life_;
    uint64_t id_;
};

/// Weak reference to a scene object or component. Reads as null once the target's destruction
/// has taken effect (the end of the frame it was destroyed in). Keep `Ref`s across frames; keep
/// raw pointers only for the duration of a call.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) life_ = target->Life();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

    /// The target, or null when unset or destroyed.
    T* Get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    /// The target, which must be alive (asserts otherwise): test with `if (ref)` or use `Get()`
    /// where the target may be gone.
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    /// The target as `U` when it is one, else null.
    template <class U> U* As() const { return dynamic_cast<U*>(Get()); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T* Checked() const {
        ENGINE_ASSERT_MSG(ptr_, "dereferenced an empty Ref");
        ENGINE_ASSERT_MSG(!ptr_ || (life_ && life_->alive), "dereferenced a Ref whose target was destroyed");
        return Get();
    }

    T* ptr_ = nullptr;
    std::shared_ptr<LifeFlag> life_;
};

}  // namespace engine
