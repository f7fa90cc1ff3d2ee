#include <benchmark/benchmark.h>
#include <linux/videodev2.h>

#include <cstdint>
#include <random>

#include "capture/CameraCapture.h"
#include "capture/FrameDecoder.h"
#include "fakes/FakeSegmentation.h"
#include "fakes/FakeVideoDeviceLayer.h"
#include "vision/PersonSegmenter.h"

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
    const auto frame = fakes::FakeVideoDeviceLayer::encode(roomPicture(), pixelFormat, 85);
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

// The person as a fixed oval in the middle of the segmentation's 256 × 144 mask.
std::unique_ptr<PersonSegmentation> fixedMask() {
    PixelBuffer mask = *PixelBuffer::create(256, 144, PixelBuffer::Format::OneComponent8);
    for (int y = 0; y < 144; ++y) {
        for (int x = 0; x < 256; ++x) {
            const double dx = (x - 128) / 50.0;
            const double dy = (y - 90) / 70.0;
            mask.row(y)[x] = dx * dx + dy * dy <= 1.0 ? 255 : 0;
        }
    }
    return std::make_unique<fakes::FakeSegmentation>(std::make_shared<std::atomic<int>>(0), mask);
}

// Runs one camera frame after another through the camera side, as its session would.
void processFrames(benchmark::State& state, std::unique_ptr<PersonSegmentation> segmentation,
                   Background background, double zoom) {
    CameraCapture::Parts parts;
    parts.segmentation = std::move(segmentation);
    parts.devices = std::make_shared<fakes::FakeVideoDeviceLayer>();
    CameraCapture camera(std::move(parts));
    camera.setBackground(std::move(background));
    camera.setZoom(zoom);
    const PixelBuffer frame = roomPicture();
    int64_t n = 0;
    for (auto _ : state) {
        camera.queue().sync([&] { camera.receive(frame, MediaTime::make(++n, 30)); });
    }
    if (!camera.latest())
        state.SkipWithError("no frame published");
}

void BM_CameraProcessPassThrough1080p(benchmark::State& state) {
    processFrames(state, nullptr, Background::none(), 1.0);
}
void BM_CameraProcessZoom1080p(benchmark::State& state) {
    processFrames(state, nullptr, Background::none(), 1.5);
}
void BM_CameraProcessBlurFixedMask1080p(benchmark::State& state) {
    processFrames(state, fixedMask(), Background::blurred(0.45), 1.0);
}
void BM_CameraProcessBlurSegmenter1080p(benchmark::State& state) {
    auto segmenter = PersonSegmenter::create();
    if (!segmenter) {
        state.SkipWithError(segmenter.error().c_str());
        return;
    }
    processFrames(state, std::move(*segmenter), Background::blurred(0.45), 1.0);
}
void BM_CameraProcessImageSegmenter1080p(benchmark::State& state) {
    auto segmenter = PersonSegmenter::create();
    if (!segmenter) {
        state.SkipWithError(segmenter.error().c_str());
        return;
    }
    const Image picture = Image::fromPixelBuffer(roomPicture());
    processFrames(state, std::move(*segmenter), Background::still(picture), 1.25);
}

}  // namespace

BENCHMARK(BM_CameraProcessPassThrough1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CameraProcessZoom1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CameraProcessBlurFixedMask1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CameraProcessBlurSegmenter1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CameraProcessImageSegmenter1080p)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CameraDecodeMjpeg1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CameraConvertYuyv1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CameraConvertNv12_1080p)->Unit(benchmark::kMillisecond);

}  // namespace tavorix
