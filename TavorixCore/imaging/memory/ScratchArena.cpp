/*
 * Hands out aligned blocks of floats from a per-thread list of chunks. Allocation only moves
 * forward through the list, and the end of a Scope rewinds the position, so later calls refill
 * existing chunks before asking the heap for another.
 */
#include "imaging/memory/ScratchArena.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace tavorix {

namespace {

constexpr std::size_t chunkFloats = std::size_t(1) << 20;  // 4 MB
constexpr std::size_t alignFloats = 16;                    // 64 bytes

}  // namespace

ScratchArena& ScratchArena::local() {
    thread_local ScratchArena arena;
    return arena;
}

float* ScratchArena::allocate(std::size_t count) {
    // Rounds up to a multiple of 16, so 17 becomes 32; this keeps every following block, and the
    // size given to aligned_alloc, on a 64-byte multiple.
    count = (count + alignFloats - 1) & ~(alignFloats - 1);
    while (current_ < chunks_.size()) {
        Chunk& chunk = chunks_[current_];
        if (chunk.capacity - used_ >= count) {
            float* p = chunk.memory.get() + used_;
            used_ += count;
            return p;
        }
        // The rest of this chunk stays unused until a Scope rewinds to it.
        ++current_;
        used_ = 0;
    }
    const std::size_t capacity = std::max(chunkFloats, count);
    void* memory = std::aligned_alloc(64, capacity * sizeof(float));
    if (memory == nullptr)
        throw std::bad_alloc();
    Chunk chunk;
    chunk.memory = {static_cast<float*>(memory), std::free};
    chunk.capacity = capacity;
    chunks_.push_back(std::move(chunk));
    current_ = chunks_.size() - 1;
    used_ = count;
    return chunks_.back().memory.get();
}

}  // namespace tavorix
