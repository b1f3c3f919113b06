#pragma once
// Counts the heap allocations (operator new, any form) made on the calling thread while a
// CountAllocations is alive. The test executable replaces the global operator new for this; it
// only adds a check of a thread-local flag. Built with AddressSanitizer, which keeps its own
// operator new, nothing is counted and `kCountingAllocations` is false.

#include <cstddef>

namespace testing_support {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCountingAllocations = false;
#else
inline constexpr bool kCountingAllocations = true;
#endif

class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;
    /// Allocations counted so far.
    size_t Count() const;

private:
    size_t start_;
    bool outer_;
};

}  // namespace testing_support
