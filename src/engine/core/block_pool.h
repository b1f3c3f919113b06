#pragma once
// Small blocks kept on free lists by size for things that are made and dropped while a level
// plays (tweens, their sequences): once a level has met its busiest moment, making another one
// takes a block off a list instead of going to the heap. Blocks are never given back to the
// heap; the lists hold at most what was once in use at the same time (plus what was reserved).
// Process-wide and thread-safe, so that a block may be freed after the world that used it is
// gone. Built with AddressSanitizer, every block goes to the heap, so that it sees each one.

#include <cstddef>
#include <new>
#include <vector>

namespace engine {

/// Largest block (bytes) the lists keep; larger requests go to the heap every time.
inline constexpr size_t kPoolMaxBlockBytes = 2048;

/// A block of at least `bytes`, aligned for any standard type. Never null (throws bad_alloc).
void* PoolAlloc(size_t bytes);
/// Gives back a block from PoolAlloc; `bytes` must be the size it was asked with. Null is ignored.
void PoolFree(void* block, size_t bytes);
/// Free blocks on the list that serves requests of `bytes` (0 for heap-served sizes).
size_t PoolFreeCount(size_t bytes);

/// Standard allocator on the pool, for `std::allocate_shared` and containers.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() noexcept = default;
    template <class U> PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        static_assert(alignof(T) <= alignof(std::max_align_t), "the pool aligns for standard types only");
        return static_cast<T*>(PoolAlloc(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { PoolFree(p, n * sizeof(T)); }
    template <class U> bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
};

/// A vector whose storage comes from the pool.
template <class T> using PooledVector = std::vector<T, PoolAllocator<T>>;

}  // namespace engine
