#include "base/PixelBufferPool.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/ProcessMemory.h"

namespace tavorix {
namespace {

TEST(PixelBufferPoolTest, ReleasedBufferReturnsToPoolAndIsReused) {
    auto pool = PixelBufferPool::create(64, 32, PixelBuffer::Format::BGRA8);
    ASSERT_TRUE(pool);
    uint8_t* first = nullptr;
    {
        auto buffer = pool->take();
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->width(), 64);
        EXPECT_EQ(buffer->height(), 32);
        EXPECT_GE(buffer->bytesPerRow(), 64u * 4);
        first = buffer->data();
        EXPECT_EQ(pool->outstandingCount(), 1u);
    }
    EXPECT_EQ(pool->outstandingCount(), 0u);
    EXPECT_EQ(pool->idleCount(), 1u);
    auto again = pool->take();
    EXPECT_EQ(again->data(), first);
}

TEST(PixelBufferPoolTest, BuffersOutlivePool) {
    auto pool = PixelBufferPool::create(8, 8, PixelBuffer::Format::OneComponent8);
    auto buffer = pool->take();
    pool.reset();
    ASSERT_TRUE(buffer);
    buffer->row(7)[7] = 42;
    EXPECT_EQ(buffer->row(7)[7], 42);
}

TEST(PixelBufferPoolTest, BoundedPoolRunsOut) {
    auto pool = PixelBufferPool::create(8, 8, PixelBuffer::Format::BGRA8, 6, 2);
    auto a = pool->take();
    auto b = pool->take();
    EXPECT_FALSE(pool->take());
    a.reset();
    EXPECT_TRUE(pool->take());
}

TEST(PixelBufferPoolTest, KeepsWhatItsRecentUseNeedsAndFreesBlocksIdleForLonger) {
    double now = 0;
    auto pool =
        PixelBufferPool::create(8, 8, PixelBuffer::Format::BGRA8, 6, 0, [&] { return now; });
    // A burst of three, all back at 0 s.
    auto a = pool->take(), b = pool->take(), c = pool->take();
    uint8_t* newest = c->data();
    a.reset();
    b.reset();
    c.reset();
    EXPECT_EQ(pool->idleCount(), 3u);
    // Steady use of one buffer from then on keeps the newest block in use and fresh.
    for (now = 0.5; now < 3; now += 0.5) {
        auto buffer = pool->take();
        EXPECT_EQ(buffer->data(), newest);
    }
    EXPECT_EQ(pool->idleCount(), 1u);
    now = 6;  // a pool left alone lets go of everything on its next use
    pool->take();
    EXPECT_EQ(pool->idleCount(), 1u);
    EXPECT_EQ(pool->outstandingCount(), 0u);
}

// The memory of frames a pool lets go leaves the process: resident size follows what the pools
// keep, whatever the order the blocks were taken in.
TEST(PixelBufferPoolTest, FramesThePoolLetsGoLeaveTheProcess) {
    if (!testing::cAllocator())
        GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's";
    double now = 0;
    auto pool =
        PixelBufferPool::create(1920, 1080, PixelBuffer::Format::BGRA8, 2, 0, [&] { return now; });
    const std::size_t frame = std::size_t(1920) * 1080 * 4;
    {
        std::optional<PixelBuffer> burst[4];
        for (auto& buffer : burst) {
            buffer = pool->take();
            ASSERT_TRUE(buffer);
            std::memset(buffer->data(), 1, frame);
        }
        const std::size_t taken = testing::residentBytes();
        burst[0].reset();
        burst[1].reset();
        burst[2].reset();  // beyond the two kept idle
        burst[3].reset();
        EXPECT_EQ(pool->idleCount(), 2u);
        EXPECT_LE(testing::residentBytes() + 2 * frame - frame / 8, taken);
    }
    const std::size_t kept = testing::residentBytes();
    now = 3;  // both idle for too long: the next use lets them go
    auto buffer = pool->take();
    EXPECT_EQ(pool->idleCount(), 0u);
    EXPECT_LE(testing::residentBytes() + 2 * frame - frame / 8, kept);
}

TEST(PixelBufferPoolTest, RefusesImpossibleSizes) {
    EXPECT_FALSE(PixelBufferPool::create(0, 10, PixelBuffer::Format::BGRA8));
    EXPECT_FALSE(PixelBuffer::create(-1, 10, PixelBuffer::Format::BGRA8));
}

}  // namespace
}  // namespace tavorix
