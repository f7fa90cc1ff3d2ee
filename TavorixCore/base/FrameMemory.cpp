#include "base/FrameMemory.h"

#include <malloc.h>

namespace tavorix {

bool FrameMemory::configure() {
    const bool mapped = mallopt(M_MMAP_THRESHOLD, int(mappedFrom)) == 1;
    const bool limited = mallopt(M_ARENA_MAX, arenas) == 1;
    return mapped && limited;
}

}  // namespace tavorix
