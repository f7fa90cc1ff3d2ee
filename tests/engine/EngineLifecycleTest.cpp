/*
 * Checks that an engine can be started, reconfigured, stopped and destroyed while its queue is
 * busy, and that its counters match what the timer and the sink went through. Most tests use the
 * harness, whose timer and clock move only when told to; the first builds an engine on the real
 * strict timer to overload the queue. Callbacks and ticks run as queued work, so the tests control
 * what is waiting at the moment a setter or shutdown is called, and sync before reading results.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "capture/CameraCapture.h"
#include "engine/Engine.h"
#include "fakes/FakeSink.h"
#include "fakes/FakeVideoDeviceLayer.h"
#include "fakes/TestPictures.h"
#include "support/EngineHarness.h"
#include "support/LogLines.h"

namespace tavorix {
namespace {

using testing::EngineHarness;

TEST(EngineLifecycleTest, SettersAndShutdownCompleteWhileTicksTakeLongerThanAPeriod) {
    // Shared, because the timer's handler holds a copy of the pointer and counts from another
    // thread.
    auto ticks = std::make_shared<std::atomic<int>>(0);
    Engine::Parts parts;
    parts.output = std::make_unique<fakes::FakeSink>(std::make_shared<fakes::FakeSink::State>());
    CameraCapture::Parts camera;
    camera.devices = std::make_shared<fakes::FakeVideoDeviceLayer>();
    parts.camera = std::make_unique<CameraCapture>(std::move(camera));
    // Each tick takes 1.2 periods; after 40 of them ticks get quick again, so that a starved
    // queue shows as a failure rather than a hang.
    parts.timer = [ticks](SerialQueue& queue, double period, double leeway,
                          std::function<void()> handler) {
        return TickTimer::strict()(queue, period, leeway, [ticks, handler, period] {
            handler();
            // The count goes up before the sleep, so a tick that is still sleeping is already
            // included when the test reads it.
            if (++*ticks < 40)
                std::this_thread::sleep_for(std::chrono::duration<double>(1.2 * period));
        });
    };
    Engine engine(std::move(parts));
    engine.start();
    while (ticks->load() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    int before = ticks->load();
    engine.setMode(SourceMode::loop);
    engine.sync([] {});
    // At most two more ticks may slip in before the setter and the sync get their turn. On a
    // starved queue they would wait until the ticks turn quick at 40, and the difference would be
    // far above 2.
    EXPECT_LE(ticks->load() - before, 2);

    before = ticks->load();
    engine.shutdown();
    EXPECT_LE(ticks->load() - before, 2);
}

// The owner of a callback, which notes a call that comes after it is gone.
struct Owner {
    // Set by the test once the clear has returned. The callback shares ownership of this object,
    // so a late call is counted instead of touching freed memory.
    std::atomic<bool> gone{false};
    std::atomic<int> calls{0};
    std::atomic<int> lateCalls{0};
    void called() { gone.load() ? ++lateCalls : ++calls; }
};

// One callback and the steps to test it, run in the order prepare, set, provoke, clear. Prepare
// comes before set, so that only the provoked work is expected to reach the callback.
struct CallbackCase {
    const char* name;
    std::function<void(EngineHarness&)> prepare;
    std::function<void(Engine&, std::shared_ptr<Owner>)> set;
    std::function<void(Engine&)> clear;
    std::function<void(EngineHarness&)> provoke;  // queues work that calls the callback
};

TEST(EngineLifecycleTest, ClearedCallbackIsNeverCalledOnceTheClearReturns) {
    const CallbackCase cases[] = {
        {"preview",
         [](EngineHarness& h) {
             h.cameraDelivers(fakes::solidBuffer(1920, 1080, QColor(30, 20, 10)));
         },
         [](Engine& e, std::shared_ptr<Owner> o) {
             e.setPreview([o](const SampleBuffer&) { o->called(); });
         },
         [](Engine& e) { e.setPreview(nullptr); },
         [](EngineHarness& h) { h.timer->queue->post(h.timer->handler); }},
        {"switched", [](EngineHarness& h) { h.loadLoop(); },
         [](Engine& e, std::shared_ptr<Owner> o) {
             e.setOnSwitched([o](SourceMode, long) { o->called(); });
         },
         [](Engine& e) { e.setOnSwitched(nullptr); },
         [](EngineHarness& h) { h.engine->setMode(SourceMode::loop); }},
        {"target", [](EngineHarness&) {},
         [](Engine& e, std::shared_ptr<Owner> o) {
             e.setOnTarget([o](const std::optional<VirtualCameraTarget>&) { o->called(); });
         },
         [](Engine& e) { e.setOnTarget(nullptr); },
         [](EngineHarness& h) { h.engine->setBroadcasting(false); }},
    };
    for (const auto& c : cases) {
        EngineHarness h;
        h.engine->start();
        h.sync();
        c.prepare(h);
        auto owner = std::make_shared<Owner>();
        c.set(*h.engine, owner);
        // The queue is held, so that the provoked call is still waiting when the clear is made.
        std::promise<void> hold;
        // The future is shared because a plain one is move-only, which would make the lambda
        // impossible to copy.
        h.timer->queue->post([held = hold.get_future().share()] { held.wait(); });
        c.provoke(h);
        // The clear below waits for the held queue, so another thread has to let it go. The 50 ms
        // give the clear time to be made while the provoked call is still waiting.
        std::thread release([&hold] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            hold.set_value();
        });
        c.clear(*h.engine);
        owner->gone = true;
        // The thread uses the local promise by reference, so it must end before the promise goes
        // out of scope.
        release.join();
        h.sync();
        // The provoked call was queued ahead of the clear, so it still runs, but before the clear
        // returns: one call in time, none late.
        EXPECT_EQ(owner->calls.load(), 1) << c.name;
        EXPECT_EQ(owner->lateCalls.load(), 0) << c.name;
    }
}

TEST(EngineLifecycleTest, CallbackMayClearItselfWhileItRuns) {
    EngineHarness h;
    h.engine->start();
    h.cameraDelivers(fakes::solidBuffer(1920, 1080, QColor(30, 20, 10)));
    auto owner = std::make_shared<Owner>();
    Engine* engine = h.engine.get();
    // Here the clear comes from inside the callback, so waiting for the running call to end would
    // be waiting for itself. The owner is used after the clear, so the callback's captures must
    // outlive it. The second tick shows that the clear took effect.
    h.engine->setPreview([engine, owner](const SampleBuffer&) {
        engine->setPreview(nullptr);
        owner->called();
    });
    h.tick();
    h.tick();
    EXPECT_EQ(owner->calls.load(), 1);
}

TEST(EngineLifecycleTest, StartQueuedBehindTheFinalShutdownMakesNoTimer) {
    EngineHarness h;
    h.engine->start();
    h.sync();
    // A raw pointer, since unique_ptr::reset empties h.engine before it runs the destructor, and
    // onCancel fires during that destructor.
    Engine* engine = h.engine.get();
    // Posted from inside the destructor's shutdown: it runs while the queue drains.
    h.timer->onCancel = [engine] { engine->start(); };
    h.engine.reset();
    EXPECT_EQ(h.timer->created, 1);
    EXPECT_FALSE(h.timer->running);
}

TEST(EngineLifecycleTest, ShutDownEngineStartsAgain) {
    EngineHarness h;
    h.engine->start();
    h.engine->shutdown();
    h.engine->start();
    h.sync();
    // Unlike the destructor's shutdown, an explicit one is not final: the next start makes a
    // second timer.
    EXPECT_EQ(h.timer->created, 2);
    EXPECT_TRUE(h.timer->running);
}

TEST(EngineCountersTest, SkippedTicksAreCountedAndLoggedAtMostOnceASecond) {
    testing::LogLines log;
    EngineHarness h;
    h.engine->start();
    h.tick();
    // The timer reports a running total, not the skips since the last tick. Going from 3 to 5
    // therefore adds 2, and the counter ends at 5, not 8.
    h.timer->skipped = 3;
    h.tick();
    h.timer->skipped = 5;
    h.clock.advance(0.5);
    h.tick();
    // Half a second after the first line the two new skips are only counted; at a full second they
    // are logged together as 2. The last tick finds nothing new and logs nothing.
    h.clock.advance(0.5);
    h.tick();
    h.tick();
    const Engine::Counters counters = h.engine->counters();
    EXPECT_EQ(counters.ticks, 5u);
    EXPECT_EQ(counters.skippedTicks, 5u);
    std::vector<QString> skips;
    for (const QString& line : log.taken()) {
        if (line.contains(QStringLiteral("kihagyott")))
            skips.push_back(line);
    }
    EXPECT_EQ(skips, (std::vector<QString>{"Tavorix: a képkockamotor 3 ütemet kihagyott",
                                           "Tavorix: a képkockamotor 2 ütemet kihagyott"}));
}

TEST(EngineCountersTest, FramesTheVirtualCameraRefusesAreCounted) {
    EngineHarness h;
    h.engine->setBroadcasting(true);
    h.engine->start();
    h.cameraDelivers(fakes::solidBuffer(1920, 1080, QColor(30, 20, 10)));
    h.tick();
    // The device goes; the next attempt to reconnect is two seconds away.
    h.sink->target.reset();
    // The clock stands still, so no reconnect falls between these two ticks and both frames are
    // refused; only the one from before the loss was sent.
    h.tick();
    h.tick();
    const Engine::Counters counters = h.engine->counters();
    EXPECT_EQ(h.sink->sent.size(), 1u);
    EXPECT_EQ(counters.droppedFrames, 2u);
}

}  // namespace
}  // namespace tavorix
