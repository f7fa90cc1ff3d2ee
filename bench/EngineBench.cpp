#include <benchmark/benchmark.h>

#include <atomic>

#include "base/PixelBufferPool.h"
#include "capture/CameraCapture.h"
#include "engine/Engine.h"
#include "fakes/CountingSink.h"
#include "fakes/ManualTimer.h"

namespace tavorix {
namespace {

// One engine tick: live camera frame (1920 × 1080, pass-through) rendered into the output
// buffer and handed to the virtual camera and the preview.
void BM_EngineTick(benchmark::State& state) {
    // The benchmark drives the ticks; the sink counts what it is handed.
    auto timer = std::make_shared<fakes::ManualTimer::Control>();
    fakes::CountingSink::Counts sent;
    Engine::Parts parts;
    parts.output = std::make_unique<fakes::CountingSink>(sent);
    parts.timer = fakes::ManualTimer::factory(timer);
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
        timer->fire();
    }
    if (sent.frames.load() != previews.load())
        state.SkipWithError("a tick did not reach both sinks");
}
BENCHMARK(BM_EngineTick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavorix
