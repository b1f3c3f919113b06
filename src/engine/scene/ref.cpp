#include "engine/scene/ref.h"

#include <atomic>

#include "engine/core/block_pool.h"

namespace engine {
namespace {
// Atomic: worlds may run on threads of their own (the level check plays levels side by side).
std::atomic<uint64_t> g_nextInstanceId{1};
}

// The flag outlives its object for as long as a Ref holds it; it comes from the pool, so that
// making and dropping objects while a level plays reuses the flags' blocks.
EngineObject::EngineObject()
    : life_(std::allocate_shared<LifeFlag>(PoolAllocator<LifeFlag>())),
      id_(g_nextInstanceId.fetch_add(1, std::memory_order_relaxed)) {}

EngineObject::~EngineObject() { life_->alive = false; }

}  // namespace engine
