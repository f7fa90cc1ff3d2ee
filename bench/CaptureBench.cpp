#include <benchmark/benchmark.h>
#include <linux/videodev2.h>

#include <cstdint>
#include <random>

#include "capture/FakeVideoDeviceLayer.h"
#include "capture/FrameDecoder.h"

namespace tavorix {

namespace {

constexpr int width = 1920;
constexpr int height = 1080;

// A camera-like picture: smooth light falling across the room, with sensor noise.
PixelBuffer roomPicture() {
    auto buffer = *PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = buffer.row(y);
        for (int x = 0; x < width; ++x) {
            const int light = 40 + 160 * x / width + 40 * y / height;
            row[4 * x] = uint8_t(std::clamp(light * 3 / 4 + noise(random), 0, 255));
            row[4 * x + 1] = uint8_t(std::clamp(light + noise(random), 0, 255));
            row[4 * x + 2] = uint8_t(std::clamp(light * 5 / 6 + 30 + noise(random), 0, 255));
            row[4 * x + 3] = 255;
        }
    }
    return buffer;
}

void decodeFrame(benchmark::State& state, uint32_t pixelFormat) {
    const auto frame = FakeVideoDeviceLayer::encode(roomPicture(), pixelFormat, 85);
    auto decoder = FrameDecoder::create({pixelFormat, width, height, 1, 30}, 0);
    for (auto _ : state) {
        auto buffer = decoder->decode(frame.data(), frame.size());
        if (!buffer)
            state.SkipWithError("frame not decoded");
        benchmark::DoNotOptimize(buffer);
    }
    state.counters["frame_kB"] = double(frame.size()) / 1000.0;
}

void BM_CameraDecodeMjpeg1080p(benchmark::State& state) {
    decodeFrame(state, V4L2_PIX_FMT_MJPEG);
}
void BM_CameraConvertYuyv1080p(benchmark::State& state) {
    decodeFrame(state, V4L2_PIX_FMT_YUYV);
}
void BM_CameraConvertNv12_1080p(benchmark::State& state) {
    decodeFrame(state, V4L2_PIX_FMT_NV12);
}

}  // namespace

BENCHMARK(BM_CameraDecodeMjpeg1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CameraConvertYuyv1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CameraConvertNv12_1080p)->Unit(benchmark::kMillisecond);

}  // namespace tavorix
