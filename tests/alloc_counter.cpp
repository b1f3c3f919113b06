/*
 * Replaces the global operator new and delete so that allocations can be counted per thread. Each
 * form of new here goes through Allocate, which raises a thread-local total while a
 * CountAllocations has the flag set; the object reports the difference from the total it saw at
 * construction.
 */
#include "alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool t_counting = false;
thread_local size_t t_count = 0;
}  // namespace

namespace testing_support {

// The total is never reset, which lets counters nest: if one starts at 10 and another at 13, a
// total of 14 reads as 4 and 1. Only the outermost clears the flag.
CountAllocations::CountAllocations() : start_(t_count), outer_(!t_counting) { t_counting = true; }
CountAllocations::~CountAllocations() {
    if (outer_) t_counting = false;
}
size_t CountAllocations::Count() const { return t_count - start_; }

}  // namespace testing_support

#if !defined(__SANITIZE_ADDRESS__)
namespace {
void* Allocate(std::size_t size, std::size_t alignment) {
    if (t_counting) ++t_count;
    // malloc(0) may return null, which would be taken for failure below, while new must return a
    // valid pointer.
    if (size == 0) size = 1;
    // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 40 bytes at
    // 32 become 64.
    void* p = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                                                     : std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size, 0); }
void* operator new[](std::size_t size) { return Allocate(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return Allocate(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return Allocate(size, std::size_t(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
// free accepts memory from both malloc and aligned_alloc, so every form of delete can share it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif
