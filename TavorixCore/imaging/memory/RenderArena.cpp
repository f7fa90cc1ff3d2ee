#include "imaging/memory/RenderArena.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <tbb/info.h>
#include <tbb/task_arena.h>
#include <tbb/task_scheduler_observer.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace tavorix {

namespace {

// Lifts a worker thread to a low real-time priority (or failing that a raised nice level) while
// it works in the arena, and puts it back when it leaves: a worker doing work that is due on
// time must not wait behind the very threads that work goes ahead of. Only what the process
// may do by itself is tried; without the privilege or limit for it, workers keep their
// priority.
class WorkerPriority final : public tbb::task_scheduler_observer {
public:
    explicit WorkerPriority(tbb::task_arena& arena) : tbb::task_scheduler_observer(arena) {
        observe(true);
    }
    ~WorkerPriority() override { observe(false); }

    void on_scheduler_entry(bool worker) override {
        if (!worker)
            return;
        saved_ = Saved{};
        pthread_getschedparam(pthread_self(), &saved_.policy, &saved_.param);
        saved_.nice = getpriority(PRIO_PROCESS, thread());
        sched_param realtime{};
        realtime.sched_priority = 1;
        if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &realtime) != 0)
            setpriority(PRIO_PROCESS, thread(), std::min(saved_.nice, -10));
    }

    void on_scheduler_exit(bool worker) override {
        if (!worker)
            return;
        pthread_setschedparam(pthread_self(), saved_.policy, &saved_.param);
        setpriority(PRIO_PROCESS, thread(), saved_.nice);
    }

private:
    struct Saved {
        int policy = SCHED_OTHER;
        sched_param param{};
        int nice = 0;
    };
    static id_t thread() { return id_t(syscall(SYS_gettid)); }

    static thread_local Saved saved_;
};

thread_local WorkerPriority::Saved WorkerPriority::saved_;

}  // namespace

struct RenderArena::State {
    tbb::task_arena arena;
    std::unique_ptr<WorkerPriority> workers;  // for a `first` arena; goes before the arena
};

namespace {

int concurrency(int threads) {
    if (threads > 0)
        return threads;
    if (threads == 0)
        return tbb::task_arena::automatic;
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
