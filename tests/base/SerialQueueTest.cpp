#include "base/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "base/RepeatingTimer.h"

namespace tavorix {
namespace {

TEST(SerialQueueTest, RunsWorkInCallOrderOnItsOwnThread) {
    SerialQueue queue("test.order");
    std::vector<int> order;
    for (int i = 0; i < 100; ++i)
        queue.post([&order, i] { order.push_back(i); });
    bool onQueue = false;
    queue.sync([&] { onQueue = queue.isCurrent(); });
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueueTest, SyncFromTheQueueRunsInline) {
    SerialQueue queue("test.inline");
    int value = 0;
    queue.sync([&] { queue.sync([&] { value = 7; }); });
    EXPECT_EQ(value, 7);
}

TEST(SerialQueueTest, DestructionRunsWhatIsQueued) {
    std::atomic<int> count{0};
    {
        SerialQueue queue("test.drain");
        for (int i = 0; i < 50; ++i)
            queue.post([&] { ++count; });
    }
    EXPECT_EQ(count.load(), 50);
}

TEST(RepeatingTimerTest, FiresOnItsQueueUntilCancelled) {
    SerialQueue queue("test.timer");
    std::atomic<int> fired{0};
    std::atomic<bool> wrongThread{false};
    RepeatingTimer timer(queue, 0.005, 0.002, [&] {
        if (!queue.isCurrent())
            wrongThread = true;
        ++fired;
    });
    timer.start();
    while (fired.load() < 5)
        std::this_thread::yield();
    timer.cancel();
    queue.sync([] {});
    const int atCancel = fired.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    queue.sync([] {});
    EXPECT_EQ(fired.load(), atCancel);
    EXPECT_FALSE(wrongThread.load());
}

TEST(RepeatingTimerTest, SkipsDeadlinesWhileTheQueueIsBusyInsteadOfBursting) {
    SerialQueue queue("test.busy");
    std::atomic<int> fired{0};
    RepeatingTimer timer(queue, 0.002, 0.001, [&] { ++fired; });
    queue.post([&] {
        timer.start();
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    });
    // Work queued behind the busy item runs right after the one catch-up firing.
    int firedAfterBusy = -1;
    queue.sync([&] { firedAfterBusy = fired.load(); });
    timer.cancel();
    EXPECT_EQ(firedAfterBusy, 1);
    EXPECT_GE(timer.skippedDeadlines(), 10u);
}

// A handler that takes 1.2 periods, so that the next deadline is always due when it returns.
// After `limit` firings it stops itself, so that a starved queue fails the test instead of
// hanging it.
struct SlowHandler {
    static constexpr int limit = 30;
    SerialQueue& queue;
    std::atomic<int> fired{0};
    void operator()() {
        ++fired;
        std::this_thread::sleep_for(std::chrono::microseconds(12000));
        if (fired.load() >= limit)
            queue.stopRepeating();
    }
};

TEST(RepeatingTimerTest, WorkPostedDuringALongFiringRunsBeforeTheNextOne) {
    SerialQueue queue("test.slow");
    SlowHandler slow{queue};
    RepeatingTimer timer(queue, 0.010, 0.001, [&] { slow(); });
    timer.start();
    while (slow.fired.load() < 3)
        std::this_thread::yield();
    for (int round = 0; round < 5; ++round) {
        const int posted = slow.fired.load();
        int ran = -1;
        queue.sync([&] { ran = slow.fired.load(); });
        EXPECT_LE(ran - posted, 1) << "round " << round;
    }
    timer.cancel();
}

}  // namespace
}  // namespace tavorix
