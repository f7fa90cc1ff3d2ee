#include <benchmark/benchmark.h>

#include <QImage>
#include <QTransform>
#include <atomic>

#include "base/PixelBufferPool.h"
#include "capture/CameraCapture.h"
#include "engine/Engine.h"
#include "engine/PreviewScaler.h"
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

PixelBuffer patternedFrame() {
    auto frame = PixelBuffer::create(1920, 1080, PixelBuffer::Format::BGRA8);
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1920 * 4; ++x)
            frame->row(y)[x] = (x & 3) == 3 ? 255 : uint8_t(x + y);
    }
    return *frame;
}

// A new 1080p frame made into the 368 × 207 preview the window shows, as the engine does it
// (argument 1) and as the view's software renderer did with the full frame (0: a smooth,
// mirrored QImage::transformed).
void BM_PreviewOfAFrame(benchmark::State& state) {
    const PixelBuffer frame = patternedFrame();
    const PixelBuffer other = patternedFrame();
    PreviewScaler scaler;
    scaler.setSize({368, 207});
    const QImage picture(frame.data(), 1920, 1080, qsizetype(frame.bytesPerRow()),
                         QImage::Format_ARGB32_Premultiplied);
    const QTransform fit = QTransform::fromScale(-368.0 / 1920, 207.0 / 1080);
    bool odd = false;
    for (auto _ : state) {
        if (state.range(0) == 1) {
            // Two frames in turn, so that every round makes a preview afresh.
            benchmark::DoNotOptimize(scaler.preview(odd ? other : frame));
            odd = !odd;
        } else {
            benchmark::DoNotOptimize(picture.transformed(fit, Qt::SmoothTransformation));
        }
    }
}
BENCHMARK(BM_PreviewOfAFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavorix
