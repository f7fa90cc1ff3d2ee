#include "base/FrameMemory.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>

#include "support/ProcessMemory.h"

namespace tavorix {
namespace {

using testing::cAllocator;
using testing::minorFaults;
using testing::residentBytes;

constexpr std::size_t frameBytes = std::size_t(1920) * 1080 * 4;
constexpr std::size_t megabyte = std::size_t(1) << 20;

std::size_t mappedBlocks() {
    return mallinfo2().hblks;
}

// A block with every page written, through volatile stores that the compiler keeps even when
// it sees the block freed unread.
void touch(void* block, std::size_t bytes) {
    for (std::size_t at = 0; at < bytes; at += 1024)
        static_cast<volatile char*>(block)[at] = 1;
}

void* touched(std::size_t bytes) {
    void* block = std::malloc(bytes);
    touch(block, bytes);
    return block;
}

// A frame taken after one was dropped reuses its pages: no mapping, hardly a fault (the
// allocator's own rules would fault the whole frame in again). Blocks of `mappedFrom` and more
// still get mappings of their own.
TEST(FrameMemoryTest, AFrameTakenAfterOneWasDroppedReusesItsPages) {
    if (!cAllocator())
        GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's";
    ASSERT_TRUE(FrameMemory::configure());
    std::free(touched(std::size_t(16) << 20));
    std::free(touched(frameBytes));
    const std::size_t mapped = mappedBlocks();
    const long faults = minorFaults();
    for (int frame = 0; frame < 4; ++frame) {
        void* block = touched(frameBytes);
        EXPECT_EQ(mappedBlocks(), mapped);
        std::free(block);
    }
    EXPECT_LT(minorFaults() - faults, long(frameBytes / 4096 / 8));

    void* big = touched(FrameMemory::mappedFrom);
    EXPECT_EQ(mappedBlocks(), mapped + 1);
    std::free(big);
    EXPECT_EQ(mappedBlocks(), mapped);
}

TEST(FrameMemoryTest, TrimGivesTheFreeMemoryOfTheHeapsBack) {
    if (!cAllocator())
        GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's";
    ASSERT_TRUE(FrameMemory::configure());
    void* first = touched(frameBytes);
    void* second = touched(frameBytes);
    // Kept in use after them, so that the two freed frames lie inside the heap, not at its top.
    void* after = touched(64);
    std::free(first);
    std::free(second);
    const std::size_t before = residentBytes();
    FrameMemory::trim();
    EXPECT_LT(residentBytes() + 12 * megabyte, before);
    std::free(after);
}

TEST(FrameMemoryTest, FrameBlocksForPoolsAreMappingsOfTheirOwnAndGoBackWhenReleased) {
    if (!cAllocator())
        GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's";
    ASSERT_TRUE(FrameMemory::configure());
    const std::size_t sizes[] = {64, 4096 * 3 + 8, FrameMemory::ownMappingFrom, frameBytes};
    for (std::size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        void* block = FrameMemory::allocate(bytes);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
        touch(block, bytes);
        const std::size_t used = residentBytes();
        FrameMemory::release(block, bytes);
        if (bytes >= FrameMemory::ownMappingFrom) {
            EXPECT_LE(residentBytes() + bytes - 8192, used);
        }
    }
}

}  // namespace
}  // namespace tavorix
