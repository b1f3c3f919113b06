#include "engine/core/block_pool.h"

#include <mutex>

namespace engine {
namespace {

constexpr size_t kClassBytes = 32;
constexpr size_t kClasses = kPoolMaxBlockBytes / kClassBytes;

struct Free {
    Free* next;
};

// Function-local statics with trivial destructors: the lists stay usable while other statics
// (holding tweens, say) are destroyed at exit.
struct Lists {
    Free* head[kClasses] = {};
    size_t count[kClasses] = {};
    std::mutex mutex;
};

Lists& TheLists() {
    static Lists* lists = new Lists;  // never destroyed, see above
    return *lists;
}

// The list index of a size, or kClasses for sizes served by the heap.
size_t ClassOf(size_t bytes) {
    if (bytes == 0 || bytes > kPoolMaxBlockBytes) return kClasses;
    return (bytes - 1) / kClassBytes;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

}  // namespace

void* PoolAlloc(size_t bytes) {
    const size_t c = ClassOf(bytes);
    if (!kPooled || c == kClasses) return ::operator new(bytes);
    Lists& lists = TheLists();
    {
        std::lock_guard<std::mutex> lock(lists.mutex);
        if (Free* f = lists.head[c]) {
            lists.head[c] = f->next;
            --lists.count[c];
            return f;
        }
    }
    return ::operator new((c + 1) * kClassBytes);
}

void PoolFree(void* block, size_t bytes) {
    if (!block) return;
    const size_t c = ClassOf(bytes);
    if (!kPooled || c == kClasses) {
        ::operator delete(block);
        return;
    }
    Lists& lists = TheLists();
    std::lock_guard<std::mutex> lock(lists.mutex);
    Free* f = static_cast<Free*>(block);
    f->next = lists.head[c];
    lists.head[c] = f;
    ++lists.count[c];
}

size_t PoolFreeCount(size_t bytes) {
    const size_t c = ClassOf(bytes);
    if (!kPooled || c == kClasses) return 0;
    Lists& lists = TheLists();
    std::lock_guard<std::mutex> lock(lists.mutex);
    return lists.count[c];
}

}  // namespace engine
