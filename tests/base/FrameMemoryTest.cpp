#include "base/FrameMemory.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace tavorix {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

// Blocks the allocator has mapped on their own, and their bytes.
struct Mapped {
    std::size_t blocks;
    std::size_t bytes;
};
Mapped mapped() {
    const struct mallinfo2 info = mallinfo2();
    return {info.hblks, info.hblkhd};
}

// Where the blocks go, so that the compiler cannot drop an allocation it sees freed unread.
void* volatile lastBlock = nullptr;

void* touched(std::size_t bytes) {
    void* block = std::malloc(bytes);
    std::memset(block, 1, bytes);
    lastBlock = block;
    return block;
}

// Once a big mapped block has been freed, frame-sized blocks must still be mapped on their own
// (the allocator's own rule would serve them from a heap from then on) and go back when freed.
TEST(FrameMemoryTest, FrameSizedBlocksStayMappedAfterABigOneIsFreed) {
    if (underAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's";
    ASSERT_TRUE(FrameMemory::configure());
    std::free(touched(std::size_t(16) << 20));
    const Mapped before = mapped();
    for (std::size_t size : {FrameMemory::mappedFrom, std::size_t(8) << 20}) {
        SCOPED_TRACE(size);
        void* frame = touched(size);
        EXPECT_EQ(mapped().blocks, before.blocks + 1);
        EXPECT_GE(mapped().bytes, before.bytes + size);
        std::free(frame);
        EXPECT_EQ(mapped().blocks, before.blocks);
    }
}

}  // namespace
}  // namespace tavorix
