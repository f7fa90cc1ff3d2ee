// The virtual camera's per-frame cost: BGRA → YUYV conversion and the hand-off of one image,
// against a fake device that discards it; and libswscale on the same job for comparison.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <random>

#include "base/PixelBuffer.h"
#include "base/SampleBuffer.h"
#include "fakes/FakeLoopbackIo.h"
#include "output/VirtualCameraOutput.h"
#include "output/YuyvConversion.h"

namespace tavorix {
namespace {

PixelBuffer noiseFrame() {
    auto pixels = PixelBuffer::create(1920, 1080, PixelBuffer::Format::BGRA8);
    std::mt19937 random(3);
    for (int y = 0; y < 1080; ++y) {
        uint8_t* row = pixels->row(y);
        for (int x = 0; x < 1920 * 4; ++x)
            row[x] = (x % 4 == 3) ? 255 : uint8_t(random());
    }
    return *pixels;
}

void BM_VirtualCameraSend(benchmark::State& state) {
    auto io = std::make_shared<fakes::FakeLoopbackIo>();
    io->keepsFrames = false;
    io->add("video1", "Tavorix");
    VirtualCameraOutput output(io, false);
    if (!output.connect()) {
        state.SkipWithError("no fake device");
        return;
    }
    const auto sample = *SampleBuffer::make(noiseFrame(), MediaTime::make(0, 30));
    for (auto _ : state)
        benchmark::DoNotOptimize(output.send(sample));
}
BENCHMARK(BM_VirtualCameraSend)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7);

void BM_YuyvConversion(benchmark::State& state) {
    const auto path = YuyvConversion::Path(state.range(0));
    for (auto supported : YuyvConversion::supported()) {
        if (supported == path) {
            const PixelBuffer frame = noiseFrame();
            std::vector<uint8_t> yuyv(1920 * 2 * 1080);
            for (auto _ : state) {
                YuyvConversion::convert(frame.data(), frame.bytesPerRow(), yuyv.data(), 1920 * 2,
                                        1920, 1080, path);
                benchmark::ClobberMemory();
            }
            return;
        }
    }
    state.SkipWithError("path not supported here");
}
BENCHMARK(BM_YuyvConversion)
    ->ArgName("path")  // 0 scalar, 1 SSE4.1, 2 AVX2
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7);

// libswscale's BGRA → YUYV with its own slice threads (argument: thread count).
void BM_SwscaleYuyv(benchmark::State& state) {
    SwsContext* context = sws_alloc_context();
    av_opt_set_int(context, "srcw", 1920, 0);
    av_opt_set_int(context, "srch", 1080, 0);
    av_opt_set_int(context, "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(context, "dstw", 1920, 0);
    av_opt_set_int(context, "dsth", 1080, 0);
    av_opt_set_int(context, "dst_format", AV_PIX_FMT_YUYV422, 0);
    av_opt_set_int(context, "sws_flags", SWS_POINT, 0);
    av_opt_set_int(context, "threads", state.range(0), 0);
    // BT.709, limited range on the YUV side; the RGB side is full range.
    sws_setColorspaceDetails(context, sws_getCoefficients(SWS_CS_DEFAULT), 1,
                             sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
    if (sws_init_context(context, nullptr, nullptr) < 0) {
        sws_freeContext(context);
        state.SkipWithError("swscale refused the conversion");
        return;
    }
    const PixelBuffer frame = noiseFrame();
    std::vector<uint8_t> yuyv(1920 * 2 * 1080);
    const uint8_t* source[4] = {frame.data(), nullptr, nullptr, nullptr};
    const int sourceStride[4] = {int(frame.bytesPerRow()), 0, 0, 0};
    uint8_t* target[4] = {yuyv.data(), nullptr, nullptr, nullptr};
    const int targetStride[4] = {1920 * 2, 0, 0, 0};
    for (auto _ : state) {
        sws_scale(context, source, sourceStride, 0, 1080, target, targetStride);
        benchmark::ClobberMemory();
    }
    sws_freeContext(context);
}
BENCHMARK(BM_SwscaleYuyv)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7);

}  // namespace
}  // namespace tavorix
