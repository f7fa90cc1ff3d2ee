#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace tavorix {

// Per-thread bump memory for the tiles of one piece of work. Allocation is a pointer bump;
// a Scope hands everything allocated inside it back when it ends, so the memory stays hot in
// the cache from tile to tile.
// Thread safety: each thread has its own arena (`local`); an arena is never shared.
class ScratchArena {
public:
    static ScratchArena& local();

    // 64-byte aligned room for `count` floats, valid until the enclosing Scope ends.
    float* allocate(std::size_t count);

    class Scope {
    public:
        Scope() : arena_(local()), chunk_(arena_.current_), used_(arena_.used_) {}
        ~Scope() {
            arena_.current_ = chunk_;
            arena_.used_ = used_;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ScratchArena& arena_;
        std::size_t chunk_;
        std::size_t used_;
    };

private:
    struct Chunk {
        std::unique_ptr<float[], void (*)(void*)> memory{nullptr, nullptr};
        std::size_t capacity = 0;  // floats
    };
    std::vector<Chunk> chunks_;
    std::size_t current_ = 0;  // index of the chunk being filled
    std::size_t used_ = 0;     // floats used in that chunk
};

}  // namespace tavorix
