#include "base/FrameMemory.h"

#include <malloc.h>

namespace tavorix {

bool FrameMemory::configure() {
    return mallopt(M_MMAP_THRESHOLD, int(mappedFrom)) == 1;
}

}  // namespace tavorix
