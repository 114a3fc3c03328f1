#pragma once

#include <cstddef>

namespace lockhaul {

/// The memory Bullet allocates through: small blocks come from size-class free lists carved out
/// of large arenas and are recycled when Bullet frees them, so a contact pair forming in the
/// middle of play (a compound body's child algorithms, its manifold list) costs no heap
/// allocation once the arenas hold the working set. Blocks above the largest class go to malloc.
///
/// Installed once for the process by the first PhysicsWorld; never taken out again, because
/// blocks from it may outlive any one world. Builds with AddressSanitizer keep Bullet on malloc so
/// that its use-after-free checks still see Bullet's blocks.
class BulletAllocator {
public:
    /// Routes Bullet's allocations here from now on; later calls do nothing.
    static void Install();
    /// Whether Install took effect (false in sanitizer builds).
    static bool installed();

    /// A block of at least `bytes`, 16-byte aligned; null only when malloc fails.
    static void* Allocate(size_t bytes);
    /// Returns a block from Allocate, or any block from malloc (allocated before Install).
    static void Free(void* block);
    /// Bytes held in arenas so far (for benchmarks and tests).
    static size_t arenaBytes();
};

}  // namespace lockhaul
