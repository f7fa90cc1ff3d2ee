#include "base/FrameMemory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdlib>

namespace tavorix {

bool FrameMemory::configure() {
    const bool mapped = mallopt(M_MMAP_THRESHOLD, int(mappedFrom)) == 1;
    const bool kept = mallopt(M_TRIM_THRESHOLD, int(mappedFrom)) == 1;
    return mapped && kept;
}

void* FrameMemory::allocate(std::size_t bytes) {
    if (bytes < ownMappingFrom)
        return std::aligned_alloc(64, (bytes + 63) & ~std::size_t(63));
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void FrameMemory::release(void* block, std::size_t bytes) {
    if (block == nullptr)
        return;
    if (bytes < ownMappingFrom)
        std::free(block);
    else
        munmap(block, bytes);
}

void FrameMemory::trim() {
    malloc_trim(0);
}

}  // namespace tavorix
