// The programs' huge-page region: large blocks only, the last block taken back, full means malloc.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "ProgramHeap.h"

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;

TEST(ProgramHeap, HandsOutLargeBlocksOneAfterTheOther) {
    ProgramHeap heap(2 * kMiB, 32 << 10);
    EXPECT_EQ(heap.Allocate((32 << 10) - 1), nullptr);
    char* a = static_cast<char*>(heap.Allocate(100000));
    char* b = static_cast<char*>(heap.Allocate(32 << 10));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 64, 0u);
    EXPECT_GE(b, a + 100000);
    std::memset(a, 1, 100000);
    std::memset(b, 2, 32 << 10);
    EXPECT_EQ(a[99999], 1);
}

// A freed block serves the next block of its size; the last one any size; nothing else is handed out
// twice.
TEST(ProgramHeap, HandsFreedBlocksOutAgain) {
    ProgramHeap heap(2 * kMiB, 1024);
    void* a = heap.Allocate(4096);
    void* b = heap.Allocate(5000);
    void* c = heap.Allocate(4096);
    void* d = heap.Allocate(2000);
    EXPECT_TRUE(heap.Release(a));
    EXPECT_TRUE(heap.Release(c));
    EXPECT_TRUE(heap.Release(b));
    EXPECT_EQ(heap.Allocate(4090), c);
    EXPECT_EQ(heap.Allocate(4096), a);
    void* e = heap.Allocate(4096);
    EXPECT_NE(e, a);
    EXPECT_NE(e, c);
    EXPECT_EQ(heap.Allocate(5000), b);
    EXPECT_TRUE(heap.Release(e));
    EXPECT_EQ(heap.Allocate(20000), e);
    EXPECT_NE(d, nullptr);
    int outside = 0;
    std::vector<char> elsewhere(4096);
    EXPECT_FALSE(heap.Release(&outside));
    EXPECT_FALSE(heap.Release(elsewhere.data()));
}

// Blocks of many sizes freed out of order: each is handed out once at a time, and the region does not
// run out however often the pattern repeats.
TEST(ProgramHeap, ManySizesFreedOutOfOrderDoNotFillTheRegion) {
    ProgramHeap heap(2 * kMiB, 1024);
    for (int round = 0; round < 200; ++round) {
        std::vector<char*> blocks;
        for (int i = 0; i < 20; ++i) {
            const std::size_t size = 1024 + 1000 * static_cast<std::size_t>(i % 7);
            char* p = static_cast<char*>(heap.Allocate(size));
            ASSERT_NE(p, nullptr) << "round " << round;
            std::memset(p, i, size);
            blocks.push_back(p);
        }
        for (int i = 0; i < 20; ++i) EXPECT_EQ(blocks[i][0], static_cast<char>(i)) << "handed out twice";
        for (int i = 0; i < 20; i += 2) heap.Release(blocks[i]);
        for (int i = 1; i < 20; i += 2) heap.Release(blocks[i]);
    }
}

TEST(ProgramHeap, DeclinesWhatDoesNotFit) {
    ProgramHeap heap(2 * kMiB, 1024);
    ASSERT_NE(heap.Allocate(kMiB + kMiB / 2), nullptr);
    EXPECT_EQ(heap.Allocate(kMiB), nullptr);
    EXPECT_NE(heap.Allocate(kMiB / 4), nullptr);
    EXPECT_EQ(heap.Allocate(std::numeric_limits<std::size_t>::max()), nullptr);
    EXPECT_EQ(heap.Allocate(std::numeric_limits<std::size_t>::max() - 10), nullptr);
}

}  // namespace
