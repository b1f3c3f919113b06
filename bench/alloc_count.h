#pragma once
// Heap allocations counted at malloc: the bench executable replaces malloc, calloc, realloc and
// the aligned allocators with counting wrappers around glibc's own, so that allocations by Bullet,
// SDL and the standard library count as well as ours. Counting is off until a benchmark turns it
// on; every thread counts while it is on.

namespace bench {

/// Starts counting from zero.
void StartCountingAllocations();
/// Stops counting and returns the allocations since StartCountingAllocations.
long StopCountingAllocations();
/// Allocations counted so far (counting on or off).
long CountedAllocations();
/// While on, the first `n` allocations counted print a stack trace to stderr (for finding them).
void TraceAllocations(int n);

}  // namespace bench
