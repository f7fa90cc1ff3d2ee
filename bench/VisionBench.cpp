#include <benchmark/benchmark.h>

#include <vector>

#include "vision/FaceDetector.h"
#include "vision/InferenceModel.h"
#include "vision/ModelLocator.h"
#include "vision/PersonSegmenter.h"
#include "vision/TensorResampler.h"

// Every benchmark here runs on the calling thread only (the models are single-threaded); pin
// the program to one core with taskset for the one-core figures.

namespace tavorix {
namespace {

PixelBuffer cameraFrame() {
    PixelBuffer frame = *PixelBuffer::create(1920, 1080, PixelBuffer::Format::BGRA8);
    for (int y = 0; y < frame.height(); ++y) {
        uint8_t* row = frame.row(y);
        for (int x = 0; x < frame.width(); ++x) {
            row[4 * x] = uint8_t(x / 8);
            row[4 * x + 1] = uint8_t(y / 5);
            row[4 * x + 2] = uint8_t((x + y) / 12);
            row[4 * x + 3] = 255;
        }
    }
    return frame;
}

std::unique_ptr<InferenceModel> loadModel(const char* name, benchmark::State& state) {
    const auto path = ModelLocator::find(name);
    if (!path) {
        state.SkipWithError(path.error().c_str());
        return nullptr;
    }
    const auto file = ModelFile::load(*path);
    if (!file) {
        state.SkipWithError(file.error().c_str());
        return nullptr;
    }
    auto model = InferenceModel::create(*file);
    if (!model) {
        state.SkipWithError(model.error().c_str());
        return nullptr;
    }
    return std::move(*model);
}

// The segmentation model alone: one 256 × 144 frame through the network.
void BM_SegmentationInference(benchmark::State& state) {
    auto model = loadModel(ModelLocator::segmentationModel, state);
    if (!model)
        return;
    for (float& v : model->input(0).values())
        v = 0.5f;
    for (auto _ : state)
        benchmark::DoNotOptimize(model->run());
}
BENCHMARK(BM_SegmentationInference)->Unit(benchmark::kMillisecond);

// The face model alone: one 128 × 128 frame through the network.
void BM_FaceDetectionInference(benchmark::State& state) {
    auto model = loadModel(ModelLocator::faceDetectionModel, state);
    if (!model)
        return;
    for (float& v : model->input(0).values())
        v = 0.0f;
    for (auto _ : state)
        benchmark::DoNotOptimize(model->run());
}
BENCHMARK(BM_FaceDetectionInference)->Unit(benchmark::kMillisecond);

// Preparing a 1080p camera frame: stretched to 256 × 144 (segmentation) or letterboxed into
// 128 × 128 (faces) through the area filter.
void BM_PreprocessSegmentationInput(benchmark::State& state) {
    const PixelBuffer frame = cameraFrame();
    TensorResampler resampler(256, 144, 0.0f, 1.0f);
    std::vector<float> tensor(256 * 144 * 3);
    for (auto _ : state) {
        benchmark::DoNotOptimize(resampler.resample(frame, resampler.stretched(), tensor));
    }
}
BENCHMARK(BM_PreprocessSegmentationInput)->Unit(benchmark::kMillisecond);

void BM_PreprocessFaceInput(benchmark::State& state) {
    const PixelBuffer frame = cameraFrame();
    TensorResampler resampler(128, 128, -1.0f, 1.0f);
    std::vector<float> tensor(128 * 128 * 3);
    const auto placement = resampler.fitted(frame.width(), frame.height());
    for (auto _ : state)
        benchmark::DoNotOptimize(resampler.resample(frame, placement, tensor));
}
BENCHMARK(BM_PreprocessFaceInput)->Unit(benchmark::kMillisecond);

// A whole frame of each: 1080p camera frame in, mask or faces out.
void BM_PersonMaskOf1080pFrame(benchmark::State& state) {
    auto segmenter = PersonSegmenter::create();
    if (!segmenter) {
        state.SkipWithError(segmenter.error().c_str());
        return;
    }
    const PixelBuffer frame = cameraFrame();
    for (auto _ : state)
        benchmark::DoNotOptimize((*segmenter)->personMask(frame));
}
BENCHMARK(BM_PersonMaskOf1080pFrame)->Unit(benchmark::kMillisecond);

void BM_FacesOf1080pFrame(benchmark::State& state) {
    auto detector = FaceDetector::create();
    if (!detector) {
        state.SkipWithError(detector.error().c_str());
        return;
    }
    const PixelBuffer frame = cameraFrame();
    for (auto _ : state)
        benchmark::DoNotOptimize((*detector)->faces(frame));
}
BENCHMARK(BM_FacesOf1080pFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavorix
