#pragma once

#include <cstddef>

namespace tavorix {

// How the program's memory serves frames: 8 MB blocks taken and dropped thirty times a second
// on several threads.
//
// Left alone, glibc maps each block above 128 kB on its own until the first big one is freed,
// and gives the top of a heap back as soon as 128 kB of it are free: either way a frame taken
// after one was dropped is fresh memory, faulted in page by page (two thousand faults a frame).
// Here a block below `mappedFrom` (well above a 1920 × 1080 BGRA frame) comes from the heaps,
// and a heap keeps up to `mappedFrom` free at its top, so that a frame reuses the pages of the
// one before it. The pools keep their frame-sized blocks in mappings of their own (`allocate`),
// which go back to the system exactly when a pool lets them go; a shrinking pool also `trim`s
// the heaps, so that resident size follows what the program holds.
class FrameMemory {
public:
    // The largest mapping threshold glibc takes on a 64-bit system.
    static constexpr std::size_t mappedFrom = std::size_t(32) << 20;
    // Blocks from `allocate` of this size and more are mappings of their own.
    static constexpr std::size_t ownMappingFrom = std::size_t(1) << 20;

    // Call once at start-up, before other threads exist. False if the allocator refused.
    static bool configure();

    // A block of `bytes` aligned to 64 bytes, for a pool to keep; none when memory runs out.
    static void* allocate(std::size_t bytes);
    // Gives back a block of `allocate` with the size it was made with.
    static void release(void* block, std::size_t bytes);

    // Gives the free memory inside the heaps back to the system. Any thread.
    static void trim();
};

}  // namespace tavorix
