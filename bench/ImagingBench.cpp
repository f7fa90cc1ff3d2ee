// Image recipe benchmarks at 1920 × 1080. TAVORIX_BENCH_THREADS=N limits the worker pool to N
// threads (pin the process too for a one-core figure: taskset -c 0 with N=1).
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "capture/Background.h"
#include "capture/BackgroundCompositor.h"
#include "imaging/exec/FrameRenderer.h"
#include "imaging/exec/RenderContext.h"
#include "imaging/recipe/Image.h"

namespace tavorix {
namespace {

std::unique_ptr<tbb::global_control> limitThreads() {
    const char* threads = std::getenv("TAVORIX_BENCH_THREADS");
    if (threads == nullptr || std::atoi(threads) <= 0)
        return nullptr;
    return std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                 std::size_t(std::atoi(threads)));
}
const std::unique_ptr<tbb::global_control> threadLimit = limitThreads();

PixelBuffer frame(int width, int height) {
    PixelBuffer buffer = *PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = buffer.row(y);
        for (int x = 0; x < width; ++x) {
            row[x * 4 + 0] = std::uint8_t(x * 3 + y);
            row[x * 4 + 1] = std::uint8_t(y * 5);
            row[x * 4 + 2] = std::uint8_t((x ^ y) * 7);
            row[x * 4 + 3] = 255;
        }
    }
    return buffer;
}

// A person-shaped blob: an ellipse with a soft edge.
PixelBuffer personMask(int width, int height) {
    PixelBuffer buffer = *PixelBuffer::create(width, height, PixelBuffer::Format::OneComponent8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = (x - width * 0.5) / (width * 0.22);
            const double dy = (y - height * 0.6) / (height * 0.45);
            const double d = std::sqrt(dx * dx + dy * dy);
            buffer.row(y)[x] = std::uint8_t(std::clamp((1.1 - d) * 10, 0.0, 1.0) * 255);
        }
    }
    return buffer;
}

void renderEach(benchmark::State& state, const std::function<Image()>& recipe) {
    FrameRenderer renderer({1920, 1080});
    for (auto _ : state) {
        auto buffer = renderer.render(recipe());
        benchmark::DoNotOptimize(buffer);
    }
}

void BM_IdentityRender(benchmark::State& state) {
    const PixelBuffer f = frame(1920, 1080);
    renderEach(state, [&] { return Image::fromPixelBuffer(f).aspectFill({1920, 1080}); });
}
BENCHMARK(BM_IdentityRender)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AspectFill720(benchmark::State& state) {
    const PixelBuffer f = frame(1280, 720);
    renderEach(state, [&] { return Image::fromPixelBuffer(f).aspectFill({1920, 1080}); });
}
BENCHMARK(BM_AspectFill720)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Zoomed1_5(benchmark::State& state) {
    const PixelBuffer f = frame(1920, 1080);
    renderEach(state, [&] { return Image::fromPixelBuffer(f).zoomed(1.5); });
}
BENCHMARK(BM_Zoomed1_5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Softened1(benchmark::State& state) {
    const PixelBuffer f = frame(1920, 1080);
    renderEach(state, [&] { return Image::fromPixelBuffer(f).softened(1); });
}
BENCHMARK(BM_Softened1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The blurs of the blur background: a quarter-size frame, clamped, at σ/100 quarter pixels.
void BM_GaussianQuarterFrame(benchmark::State& state) {
    const PixelBuffer f = frame(480, 270);
    const double sigma = double(state.range(0)) / 100;
    const Image small = Image::fromPixelBuffer(f).clampedToExtent();
    const Rect e = Image::fromPixelBuffer(f).extent();
    const PixelBuffer out = *PixelBuffer::create(480, 270, PixelBuffer::Format::BGRA8);
    for (auto _ : state)
        RenderContext::render(small.gaussianBlurred(sigma).cropped(e), e, out);
}
BENCHMARK(BM_GaussianQuarterFrame)
    ->Arg(75)
    ->Arg(675)
    ->Arg(1500)
    ->Arg(1650)
    ->Arg(4500)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_RedMaskBlendQuarterMask(benchmark::State& state) {
    const PixelBuffer f = frame(1920, 1080);
    const PixelBuffer mask = personMask(480, 270);
    const Image room = Image::constant(Color{0.1f, 0.3f, 0.6f, 1}).cropped({0, 0, 1920, 1080});
    renderEach(state, [&] {
        const Image m = Image::fromPixelBuffer(mask).transformed(AffineTransform::scale(4, 4));
        return Image::fromPixelBuffer(f).blendedWithRedMask(room, m);
    });
}
BENCHMARK(BM_RedMaskBlendQuarterMask)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlurBackgroundComposite(benchmark::State& state) {
    const PixelBuffer f = frame(1920, 1080);
    const PixelBuffer mask = personMask(256, 144);
    BackgroundCompositor compositor(nullptr);
    const Background blur = Background::blurred(double(state.range(0)) / 100);
    renderEach(state, [&] { return *compositor.composite(f, blur, mask); });
}
BENCHMARK(BM_BlurBackgroundComposite)
    ->Arg(100)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tavorix
