/*
 * Allocation calls land in the wrappers below, which pass through Count before handing the request
 * to glibc. Count costs one relaxed load until g_counting is set; from then on it adds to a total
 * shared by all threads and may print a stack. The bench functions at the end only set and read
 * these atomics.
 */
#include "alloc_count.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdio>

// glibc's allocator under its internal names: the wrappers below count, then call these.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_count{0};
std::atomic<int> g_trace{0};
// Per thread, so one thread's trace does not silence another's. An allocation made inside a trace
// is still counted, just not traced.
thread_local bool t_inTrace = false;

void Count() {
    if (!g_counting.load(std::memory_order_relaxed)) return;
    g_count.fetch_add(1, std::memory_order_relaxed);
    if (g_trace.load(std::memory_order_relaxed) > 0 && !t_inTrace) {
        t_inTrace = true;  // backtrace() may allocate on its first call
        // The load above is only a cheap filter. If two threads both read 1 there, fetch_sub gives
        // 1 to one and 0 to the other, so a single stack is printed.
        if (g_trace.fetch_sub(1) > 0) {
            void* frames[24];
            const int n = backtrace(frames, 24);
            static const char kHeader[] = "---- allocation in a counted frame:\n";
            (void)!write(2, kHeader, sizeof kHeader - 1);
            backtrace_symbols_fd(frames, n, 2);
        }
        t_inTrace = false;
    }
}
}  // namespace

extern "C" {
void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    Count();
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    Count();
    void* p = __libc_memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}

namespace bench {

void StartCountingAllocations() {
    // Zeroed before counting is switched on; the other way round, allocations counted in between
    // would be wiped.
    g_count.store(0);
    g_counting.store(true);
}
long StopCountingAllocations() {
    g_counting.store(false);
    return g_count.load();
}
long CountedAllocations() { return g_count.load(); }
void TraceAllocations(int n) { g_trace.store(n); }

}  // namespace bench
