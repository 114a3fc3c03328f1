#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "platform/physics/bullet_allocator.hpp"

namespace lockhaul::testing {
namespace {

TEST(BulletAllocatorTest, BlocksOfEverySizeAreAlignedWritableAndDistinct) {
    const std::vector<size_t> sizes{1, 16, 31, 32, 33, 100, 1000, 4096, 4097, 1 << 20};
    std::vector<char*> blocks;
    for (const size_t size : sizes) {
        auto* block = static_cast<char*>(BulletAllocator::Allocate(size));
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
        std::memset(block, static_cast<int>(size & 0xff), size);
        blocks.push_back(block);
    }
    // No block overlaps another: each still holds what was written into it.
    for (size_t i = 0; i < sizes.size(); ++i) {
        for (size_t j = 0; j < sizes[i]; j += 7) {
            ASSERT_EQ(static_cast<unsigned char>(blocks[i][j]), sizes[i] & 0xff) << sizes[i];
        }
        BulletAllocator::Free(blocks[i]);
    }
}

TEST(BulletAllocatorTest, FreedBlocksAreHandedOutAgainWithoutGrowing) {
    // Well past the first arena's worth of 4 KiB blocks, so that more arenas open.
    constexpr int kBlocks = 2000;
    std::vector<void*> first;
    for (int i = 0; i < kBlocks; ++i) {
        first.push_back(BulletAllocator::Allocate(4000));
    }
    const size_t grown = BulletAllocator::arenaBytes();
    for (void* block : first) {
        BulletAllocator::Free(block);
    }
    std::set<void*> again;
    for (int i = 0; i < kBlocks; ++i) {
        again.insert(BulletAllocator::Allocate(4000));
    }
    EXPECT_EQ(BulletAllocator::arenaBytes(), grown) << "the freed blocks came back";
    EXPECT_EQ(again, std::set<void*>(first.begin(), first.end()));
    for (void* block : again) {
        BulletAllocator::Free(block);
    }
}

TEST(BulletAllocatorTest, BlocksFromMallocAndNullAreFreedSafely) {
    // Bullet may free a block it got before the allocator was installed.
    BulletAllocator::Free(std::malloc(64));
    BulletAllocator::Free(nullptr);
    void* big = BulletAllocator::Allocate(size_t{1} << 16);
    ASSERT_NE(big, nullptr);
    BulletAllocator::Free(big);
}

}  // namespace
}  // namespace lockhaul::testing
