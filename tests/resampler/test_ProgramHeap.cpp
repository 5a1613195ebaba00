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

TEST(ProgramHeap, TakesBackOnlyTheLastBlock) {
    ProgramHeap heap(2 * kMiB, 1024);
    void* a = heap.Allocate(4096);
    void* b = heap.Allocate(4096);
    EXPECT_TRUE(heap.Release(a));
    void* c = heap.Allocate(4096);
    EXPECT_NE(c, a);
    EXPECT_TRUE(heap.Release(c));
    EXPECT_EQ(heap.Allocate(8192), c);
    EXPECT_NE(b, nullptr);
    int outside = 0;
    std::vector<char> elsewhere(4096);
    EXPECT_FALSE(heap.Release(&outside));
    EXPECT_FALSE(heap.Release(elsewhere.data()));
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
