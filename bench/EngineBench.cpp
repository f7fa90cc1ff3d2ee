#include <benchmark/benchmark.h>

#include <atomic>

#include "base/PixelBufferPool.h"
#include "engine/Engine.h"
#include "output/FrameSink.h"

namespace tavorix {
namespace {

// A connected virtual camera that drops everything.
class NullSink : public FrameSink {
public:
    bool connect() override { return true; }
    bool send(const SampleBuffer&) override { return true; }
    void disconnect() override {}
    std::optional<VirtualCameraTarget> target() const override {
        return VirtualCameraTarget{"null", "null"};
    }
};

// A timer that never fires on its own: the benchmark drives the ticks.
class HeldTimer : public TickTimer {
public:
    explicit HeldTimer(std::function<void()>* slot, std::function<void()> handler) {
        *slot = std::move(handler);
    }
    void start() override {}
    void cancel() override {}
};

// One engine tick: live camera frame (1920 × 1080, pass-through) rendered into the output
// buffer and handed to the virtual camera and the preview.
void BM_EngineTick(benchmark::State& state) {
    std::function<void()> tick;
    Engine::Parts parts;
    parts.output = std::make_unique<NullSink>();
    parts.timer = [&tick](SerialQueue&, double, double, std::function<void()> handler) {
        return std::unique_ptr<TickTimer>(new HeldTimer(&tick, std::move(handler)));
    };
    Engine engine(std::move(parts));
    auto frame = PixelBuffer::create(1920, 1080, PixelBuffer::Format::BGRA8);
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1920 * 4; ++x)
            frame->row(y)[x] = uint8_t(x + y);
    }
    engine.camera().queue().sync([&] { engine.camera().receive(*frame, MediaTime::make(0, 30)); });
    std::atomic<long> previews{0};
    engine.setPreview([&](const SampleBuffer&) { ++previews; });
    engine.start();
    engine.setBroadcasting(true);
    engine.sync([] {});
    for (auto _ : state) {
        engine.sync(tick);
    }
    benchmark::DoNotOptimize(previews.load());
}
BENCHMARK(BM_EngineTick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavorix
