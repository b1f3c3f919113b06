// Bullet's memory: the free lists its small blocks are kept on, and the bodies' pool.

#include "engine/physics/internal/bullet_support.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine {
namespace detail {

namespace {

// Bullet's small blocks (broad-phase proxies and tree nodes, collision algorithms) come and go
// whenever a collider enters or leaves physics: a knock-out, a re-layered bullet, a body coming
// to rest. They are kept on free lists by size instead of going back to malloc, so that a
// running game stops allocating once it has met its busiest moments. So are the blocks of
// Bullet's growing arrays up to 64 KiB, by powers of two: an array that grows gives its old
// block back, and the next array to reach that size takes it. Larger blocks go straight to
// malloc. Installed once, before main, for every Bullet world of the process; not under
// AddressSanitizer, which must see every block.
class BulletBlocks {
public:
    static void* Alloc(size_t size) {
        const size_t cls = ClassOf(size);
        if (cls == 0) return Wrap(std::malloc(size + kHeader), 0);
        {
            std::lock_guard<std::mutex> lock(Mutex());
            if (Free* f = Lists()[cls - 1]) {
                Lists()[cls - 1] = f->next;
                return f;
            }
        }
        return Wrap(std::malloc(ClassBytes(cls) + kHeader), cls);
    }
    static void Release(void* p) {
        if (!p) return;
        unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
        size_t cls;
        std::memcpy(&cls, block, sizeof cls);
        if (cls == 0) {
            std::free(block);
            return;
        }
        std::lock_guard<std::mutex> lock(Mutex());
        Free* f = static_cast<Free*>(p);
        f->next = Lists()[cls - 1];
        Lists()[cls - 1] = f;
    }

private:
    static constexpr size_t kClassBytes = 16;
    static constexpr size_t kClasses = 64;       // blocks up to 1 KiB (joints are about 700 bytes)
    static constexpr size_t kLargeClasses = 6;   // then 2, 4, ... 64 KiB
    static constexpr size_t kHeader = 16;        // keeps malloc's 16-byte alignment
    struct Free {
        Free* next;
    };
    // 1-based list of a size; 0 for sizes that go straight to malloc.
    static size_t ClassOf(size_t size) {
        if (size == 0) return 0;
        if (size <= kClasses * kClassBytes) return (size + kClassBytes - 1) / kClassBytes;
        size_t bytes = kClasses * kClassBytes * 2;
        for (size_t large = 1; large <= kLargeClasses; ++large, bytes *= 2) {
            if (size <= bytes) return kClasses + large;
        }
        return 0;
    }
    static size_t ClassBytes(size_t cls) {
        return cls <= kClasses ? cls * kClassBytes : (kClasses * kClassBytes) << (cls - kClasses);
    }
    static void* Wrap(void* raw, size_t cls) {
        if (!raw) return nullptr;
        std::memcpy(raw, &cls, sizeof cls);
        return static_cast<unsigned char*>(raw) + kHeader;
    }
    static Free** Lists() {
        static Free* lists[kClasses + kLargeClasses] = {};
        return lists;
    }
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
};

#if !defined(__SANITIZE_ADDRESS__)
[[maybe_unused]] const bool kBulletBlocksInstalled = [] {
    btAlignedAllocSetCustom(BulletBlocks::Alloc, BulletBlocks::Release);
    return true;
}();
#endif

// Puts `count` blocks of Bullet's allocation of `bytes` (with its usual 16-byte alignment) on
// the free lists, so that the first busy moment of a level (a knock-out re-entering a ragdoll's
// bones into the broad phase) finds them there instead of going to malloc mid-frame.
void WarmBulletBlocks(size_t bytes, int count) {
    std::vector<void*> blocks(static_cast<size_t>(count));
    for (void*& b : blocks) b = btAlignedAlloc(bytes, 16);
    for (void* b : blocks) btAlignedFree(b);
}

}  // namespace

// Once per process, before the first world: room for the broad-phase proxies and tree nodes of
// a few hundred colliders coming and going, and for Bullet's working arrays of pointers that we
// cannot reserve (the islands' lists of bodies, contacts and joints) as they grow, a few of each
// size at once, to a thousand entries.
void WarmBulletBlocksOnce() {
    static const bool warmed = [] {
        WarmBulletBlocks(sizeof(btDbvtProxy), 1024);
        WarmBulletBlocks(sizeof(btDbvtNode), 2048);
        for (size_t entries = 1; entries <= 1024; entries *= 2) WarmBulletBlocks(entries * sizeof(void*), 6);
        return true;
    }();
    (void)warmed;
}

void PooledBodyDelete::operator()(btRigidBody* body) const {
    body->~btRigidBody();
    pool->Give(body);
}

}  // namespace detail
}  // namespace engine
