#include "platform/physics/bullet_allocator.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include <LinearMath/btAlignedAllocator.h>

#if defined(__SANITIZE_ADDRESS__)
#define LOCKHAUL_BULLET_ON_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LOCKHAUL_BULLET_ON_MALLOC 1
#endif
#endif

namespace lockhaul {
namespace {

// Each pooled block sits behind a header naming its size class; 16 bytes keep the block
// 16-byte aligned.
constexpr size_t kHeaderBytes = 16;
constexpr size_t kSmallestClassBytes = 32;
constexpr size_t kClassCount = 8;  // 32 B .. 4 KiB, each twice the last
constexpr size_t kLargestClassBytes = kSmallestClassBytes << (kClassCount - 1);
// The first arena holds a loaded level's bodies and pairs with room to spare; each further one
// doubles, so a handful covers any world.
constexpr size_t kFirstArenaBytes = size_t{4} << 20;
constexpr size_t kMaxArenas = 20;

struct FreeBlock {
    FreeBlock* next;
};

struct Arena {
    char* begin = nullptr;
    char* end = nullptr;
};

// Bullet runs on the main thread, but tests and tools may build worlds elsewhere, and a lock
// nobody else holds costs a few nanoseconds next to Bullet's work per block.
struct Pool {
    std::mutex lock;
    std::array<FreeBlock*, kClassCount> freeLists{};
    std::array<Arena, kMaxArenas> arenas{};
    size_t arenaCount = 0;
    char* cursor = nullptr;  // next uncarved byte of the newest arena
    size_t bytes = 0;
    bool installed = false;
};

// Never destroyed: Bullet objects held by other statics may be freed after it at exit.
Pool& ThePool() {
    static Pool& pool = *new Pool;
    return pool;
}

size_t ClassOf(size_t bytes) {
    size_t index = 0;
    for (size_t size = kSmallestClassBytes; size < bytes; size <<= 1) {
        ++index;
    }
    return index;
}

size_t ClassBytes(size_t index) {
    return kSmallestClassBytes << index;
}

// Opens an arena twice the size of the last; false when none can be had.
bool OpenArena(Pool& pool) {
    if (pool.arenaCount == kMaxArenas) {
        return false;
    }
    const size_t size = kFirstArenaBytes << pool.arenaCount;
    auto* memory = static_cast<char*>(std::malloc(size));
    if (!memory) {
        return false;
    }
    pool.arenas[pool.arenaCount++] = {memory, memory + size};
    pool.cursor = memory;
    pool.bytes += size;
    return true;
}

// A fresh block of `index`'s size from the newest arena; null when no arena can be had.
char* Carve(Pool& pool, size_t index) {
    const size_t need = kHeaderBytes + ClassBytes(index);
    if ((pool.arenaCount == 0 || pool.cursor + need > pool.arenas[pool.arenaCount - 1].end) &&
        !OpenArena(pool)) {
        return nullptr;
    }
    char* block = pool.cursor;
    pool.cursor += need;
    return block;
}

bool InArena(const Pool& pool, const char* p) {
    for (size_t i = 0; i < pool.arenaCount; ++i) {
        if (p >= pool.arenas[i].begin && p < pool.arenas[i].end) {
            return true;
        }
    }
    return false;
}

}  // namespace

void BulletAllocator::Install() {
#if !defined(LOCKHAUL_BULLET_ON_MALLOC)
    static std::once_flag once;
    std::call_once(once, [] {
        Pool& pool = ThePool();
        {
            std::lock_guard<std::mutex> guard(pool.lock);
            // The first arena up front, so the first level's bodies do not wait on it.
            pool.installed = OpenArena(pool);
        }
        if (pool.installed) {
            btAlignedAllocSetCustom(&BulletAllocator::Allocate, &BulletAllocator::Free);
        }
    });
#endif
}

bool BulletAllocator::installed() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.installed;
}

void* BulletAllocator::Allocate(size_t bytes) {
    if (bytes > kLargestClassBytes) {
        return std::malloc(bytes);
    }
    const size_t index = ClassOf(bytes);
    Pool& pool = ThePool();
    char* header = nullptr;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        if (FreeBlock* recycled = pool.freeLists[index]) {
            pool.freeLists[index] = recycled->next;
            header = reinterpret_cast<char*>(recycled) - kHeaderBytes;
        } else {
            header = Carve(pool, index);
        }
    }
    if (!header) {
        return std::malloc(bytes);
    }
    *reinterpret_cast<uint32_t*>(header) = static_cast<uint32_t>(index);
    return header + kHeaderBytes;
}

void BulletAllocator::Free(void* block) {
    if (!block) {
        return;
    }
    auto* p = static_cast<char*>(block);
    Pool& pool = ThePool();
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        if (InArena(pool, p)) {
            const uint32_t index = *reinterpret_cast<const uint32_t*>(p - kHeaderBytes);
            auto* freed = reinterpret_cast<FreeBlock*>(p);
            freed->next = pool.freeLists[index];
            pool.freeLists[index] = freed;
            return;
        }
    }
    std::free(block);
}

size_t BulletAllocator::arenaBytes() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.bytes;
}

}  // namespace lockhaul
