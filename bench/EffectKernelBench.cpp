// The effect kernels at 1920 × 1080 on a real photograph and its segmented mask, each beside its
// plain scalar version (the tests' formulas, one pixel at a time, over the same render threads).
// Run on two threads: TAVORIX_BENCH_THREADS=2 taskset -c 0,1 tavorix-bench
// --benchmark_filter=Kernel. BM_KernelAllLooks renders every look and a vanish in one frame and
// reports the process's peak resident memory before its first frame and after its last (run it
// alone: --benchmark_filter=AllLooks).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <optional>
#include <string>

#include "effects/kernels/BlurredMask.h"
#include "effects/kernels/Shader.h"
#include "effects/looks/LookRenderer.h"
#include "imaging/exec/FrameRenderer.h"
#include "imaging/exec/RenderContext.h"
#include "support/ReferenceKernels.h"
#include "vision/PersonSegmenter.h"

namespace tavorix {
namespace {

constexpr Size frameSize{1920, 1080};

Rect frameExtent() {
    return Rect::ofSize(frameSize);
}

PixelBuffer rendered(const Image& image, PixelBuffer::Format format) {
    PixelBuffer buffer = *PixelBuffer::create(1920, 1080, format);
    RenderContext::render(image, frameExtent(), buffer);
    return buffer;
}

// The photograph, its mask from the segmenter, the lights' blurred masks and a room, rendered
// once; none when the photograph or the model is missing.
struct Inputs {
    PixelBuffer frame, room, mask, line, soft, wide, wider;
};

const std::optional<Inputs>& inputs() {
    static const std::optional<Inputs> made = []() -> std::optional<Inputs> {
        const auto photo = Image::fromFile(TAVORIX_TEST_DATA_DIR "/astronaut.png");
        auto segmenter = PersonSegmenter::create();
        if (!photo || !segmenter)
            return std::nullopt;
        const Image frameImage = photo->aspectFill(frameSize);
        Inputs in;
        in.frame = rendered(frameImage, PixelBuffer::Format::BGRA8);
        const auto small = (*segmenter)->personMask(in.frame);
        if (!small)
            return std::nullopt;
        const Image maskImage = Image::fromPixelBuffer(*small);
        in.mask =
            rendered(maskImage.clampedToExtent()
                         .transformed(AffineTransform::scale(1920 / maskImage.extent().width,
                                                             1080 / maskImage.extent().height))
                         .cropped(frameExtent()),
                     PixelBuffer::Format::OneComponent8);
        // The room: the photograph blurred, as a remembered plate would be roughly.
        in.room = rendered(frameImage.softened(1), PixelBuffer::Format::BGRA8);
        const Image person = Image::fromPixelBuffer(in.mask);
        const auto blurred = [&](double sigma) {
            return rendered(blurredMask(person, sigma, frameExtent()),
                            PixelBuffer::Format::OneComponent8);
        };
        in.line = blurred(1.5);
        in.soft = blurred(2);
        in.wide = blurred(10.5);
        in.wider = blurred(14.5);
        return in;
    }();
    return made;
}

std::vector<const PixelBuffer*> pictures(Shader shader, const Inputs& in) {
    switch (shader) {
        case Shader::dust:
        case Shader::pixels:
        case Shader::melt:
            return {&in.frame, &in.room, &in.mask};
        case Shader::cartoon:
        case Shader::fireworks:
            return {&in.frame, &in.mask};
        case Shader::neon:
            return {&in.frame, &in.line, &in.wide};
        case Shader::fire:
            return {&in.frame, &in.mask, &in.soft, &in.wide};
        case Shader::lightning:
            return {&in.frame, &in.mask, &in.wider};
    }
    return {};
}

// Mid-transition and a moment with rockets both climbing and bursting.
std::vector<float> numbers(Shader shader) {
    switch (shader) {
        case Shader::dust:
        case Shader::pixels:
            return {0.5f};
        case Shader::melt:
            return {0.5f, 1.3f};
        case Shader::cartoon:
            return {};
        case Shader::neon:
        case Shader::fire:
        case Shader::lightning:
            return {1.3f, 1.0f};
        case Shader::fireworks:
            return {1.3f};
    }
    return {};
}

void BM_Kernel(benchmark::State& state, Shader shader) {
    const auto& in = inputs();
    if (!in) {
        state.SkipWithError("no photograph or segmentation model");
        return;
    }
    std::vector<ShaderArgument> arguments;
    for (const PixelBuffer* p : pictures(shader, *in))
        arguments.emplace_back(Image::fromPixelBuffer(*p));
    for (float n : numbers(shader))
        arguments.emplace_back(double(n));
    const auto image = applyShader(shader, frameExtent(), arguments);
    if (!image) {
        state.SkipWithError("kernel missing");
        return;
    }
    FrameRenderer renderer(frameSize);
    for (auto _ : state) {
        auto buffer = renderer.render(*image);
        benchmark::DoNotOptimize(buffer);
    }
}

void BM_KernelScalar(benchmark::State& state, Shader shader) {
    const auto& in = inputs();
    if (!in) {
        state.SkipWithError("no photograph or segmentation model");
        return;
    }
    std::vector<testing::ReferencePicture> planes;
    for (const PixelBuffer* p : pictures(shader, *in))
        planes.push_back(testing::ReferencePicture::of(*p));
    std::vector<const testing::ReferencePicture*> pointers;
    for (const auto& p : planes)
        pointers.push_back(&p);
    const std::vector<float> n = numbers(shader);
    std::vector<float> out(std::size_t(1920) * 1080 * 4);
    for (auto _ : state) {
        tbb::parallel_for(
            tbb::blocked_range<int>(0, 1080, 8), [&](const tbb::blocked_range<int>& rows) {
                for (int y = rows.begin(); y < rows.end(); ++y) {
                    float* d = out.data() + std::size_t(y) * 1920 * 4;
                    for (int x = 0; x < 1920; ++x, d += 4) {
                        const auto c = testing::referenceKernel(shader, pointers, n, x, y);
                        d[0] = c[0];
                        d[1] = c[1];
                        d[2] = c[2];
                        d[3] = 1;
                    }
                }
            });
        benchmark::DoNotOptimize(out.data());
    }
}

void registerKernels() {
    for (Shader shader : shaderTable.all()) {
        const std::string name(*shaderTable.raw(shader));
        benchmark::RegisterBenchmark(("BM_Kernel/" + name).c_str(), BM_Kernel, shader)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_KernelScalar/" + name).c_str(), BM_KernelScalar, shader)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    }
}
const bool registered = (registerKernels(), true);

// Fire, lightning and neon in one frame through the lights pass, from the mask alone (its
// blurred copies made in the frame).
void BM_KernelLights(benchmark::State& state) {
    const auto& in = inputs();
    if (!in) {
        state.SkipWithError("no photograph or segmentation model");
        return;
    }
    const Image frame = Image::fromPixelBuffer(in->frame);
    const Image mask = Image::fromPixelBuffer(in->mask);
    FrameRenderer renderer(frameSize);
    double time = 1.3;
    for (auto _ : state) {
        auto buffer = renderer.render(
            LookRenderer::lights({Look::fire, Look::lightning, Look::neon}, frame, mask, time, 1));
        benchmark::DoNotOptimize(buffer);
        time += 1.0 / 30;
    }
}
BENCHMARK(BM_KernelLights)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every look and a vanish in one frame, as the effects chain them: fireworks, cartoon, the
// lights (fire, lightning, neon) and a melt half way to the room.
void BM_KernelAllLooks(benchmark::State& state) {
    const auto& in = inputs();
    if (!in) {
        state.SkipWithError("no photograph or segmentation model");
        return;
    }
    const auto peakMegabytes = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_maxrss) / 1024;
    };
    state.counters["before_MB"] = peakMegabytes();
    const Rect e = frameExtent();
    const Image mask = Image::fromPixelBuffer(in->mask);
    const Image room = Image::fromPixelBuffer(in->room);
    FrameRenderer renderer(frameSize);
    for (auto _ : state) {
        Image r =
            *applyShader(Shader::fireworks, e, {Image::fromPixelBuffer(in->frame), mask, 1.3});
        r = *applyShader(Shader::cartoon, e, {r, mask});
        const Image melted = *applyShader(Shader::melt, e, {r, room, mask, 0.3, 1.3});
        Image lit = *applyShader(
            Shader::fire, e,
            {melted, mask, blurredMask(mask, 2, e), blurredMask(mask, 10.5, e), 1.3, 0.25});
        lit =
            *applyShader(Shader::lightning, e, {lit, mask, blurredMask(mask, 14.5, e), 1.3, 0.25});
        lit = *applyShader(Shader::neon, e,
                           {lit, blurredMask(mask, 1.5, e), blurredMask(mask, 8.5, e), 1.3, 0.25});
        auto buffer = renderer.render(lit);
        benchmark::DoNotOptimize(buffer);
    }
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_KernelAllLooks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavorix
