/*
 * Wraps a TBB task arena so that work passed to execute runs under its own thread limit and
 * priority, with one slot reserved for the calling thread.
 */
#include "imaging/RenderArena.h"

#include <tbb/info.h>
#include <tbb/task_arena.h>

#include <algorithm>

namespace tavorix {

struct RenderArena::State {
    tbb::task_arena arena;
};

namespace {

int concurrency(int threads) {
    if (threads > 0)
        return threads;
    if (threads == 0)
        return tbb::task_arena::automatic;
    // A negative count leaves that many threads unused: -2 with a default of 8 gives 6, and the
    // result is at least 1.
    return std::max(1, tbb::info::default_concurrency() + threads);
}

}  // namespace

RenderArena::RenderArena(int threads, bool first)
    : state_(new State{tbb::task_arena(
          concurrency(threads), 1,
          first ? tbb::task_arena::priority::high : tbb::task_arena::priority::normal)}) {}

RenderArena::~RenderArena() = default;

void RenderArena::execute(const std::function<void()>& work) {
    state_->arena.execute(work);
}

}  // namespace tavorix
