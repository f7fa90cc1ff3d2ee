#pragma once

#include <cstddef>

namespace tavorix {

// How the C library's allocator serves a program that takes and drops frame-sized blocks all
// the time (8 MB frames, float tiles of tens of megabytes, from several threads).
//
// Left alone, glibc raises its mapping threshold to the size of the largest mapped block freed
// so far, so that after the first big free later frames come from the heaps; a freed frame in
// the middle of a heap stays resident, the heaps fragment and resident size creeps up for as
// long as the program runs. Fixed here: every block of `mappedFrom` bytes or more gets a mapping
// of its own and goes back to the system when freed (the pools that keep frames for reuse are
// unaffected).
class FrameMemory {
public:
    static constexpr std::size_t mappedFrom = std::size_t(1) << 20;

    // Call once at start-up, before other threads exist. False if the allocator refused.
    static bool configure();
};

}  // namespace tavorix
