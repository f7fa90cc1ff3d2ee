#pragma once

#include <functional>
#include <memory>

namespace tavorix {

// A share of the process's render threads: work run through `execute` is split only among the
// threads of this share, a thread waiting for it never picks up another share's work, and the
// scheduler serves a share marked `first` before all other render work; the render threads
// working for a `first` share are lifted to a latency priority meanwhile, where the process may
// do that.
// Thread safety: `execute` may be called from any thread.
class RenderArena {
public:
    // At most `threads` threads work on it at once (0: as many as there are cores; fewer than
    // zero: that many fewer than the cores, at least one). The caller's own thread counts.
    RenderArena(int threads, bool first);
    ~RenderArena();
    RenderArena(const RenderArena&) = delete;
    RenderArena& operator=(const RenderArena&) = delete;

    void execute(const std::function<void()>& work);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tavorix
