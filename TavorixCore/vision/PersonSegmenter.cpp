#include "vision/PersonSegmenter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "vision/ModelLocator.h"

namespace tavorix {

namespace {

constexpr int uncertaintySteps = 1024;

// How uncertain a confidence p is: 1 at p = 0.5, 0 at 0 and 1, from the binary entropy H(p)
// as 1 − (1 − H)², so that only clearly uncertain pixels lean on the previous frame.
const std::array<float, uncertaintySteps + 1>& uncertaintyTable() {
    static const auto table = [] {
        std::array<float, uncertaintySteps + 1> values{};
        for (int i = 0; i <= uncertaintySteps; ++i) {
            const double p = double(i) / uncertaintySteps;
            double entropy = 0;
            if (p > 0 && p < 1)
                entropy = -(p * std::log2(p) + (1 - p) * std::log2(1 - p));
            const double certainty = 1 - entropy;
            values[std::size_t(i)] = float(std::clamp(1 - certainty * certainty, 0.0, 1.0));
        }
        return values;
    }();
    return table;
}

bool isImageShape(const std::vector<int32_t>& shape, int channels) {
    return shape.size() == 4 && shape[0] == 1 && shape[3] == channels;
}

}  // namespace

Result<std::unique_ptr<PersonSegmenter>, std::string> PersonSegmenter::create() {
    auto path = ModelLocator::find(ModelLocator::segmentationModel);
    if (!path)
        return path.error();
    return create(*path);
}

Result<std::unique_ptr<PersonSegmenter>, std::string> PersonSegmenter::create(
    const std::filesystem::path& modelFile) {
    auto file = ModelFile::load(modelFile);
    if (!file)
        return file.error();
    auto model = InferenceModel::create(*file);
    if (!model)
        return "a modell nem futtatható (" + modelFile.string() + "): " + model.error();
    InferenceModel& m = **model;
    const auto wrongModel = [&] { return "nem személyszegmentáló modell: " + modelFile.string(); };
    if (m.inputCount() != 1 || m.outputCount() == 0)
        return wrongModel();
    std::size_t output = 0;
    for (std::size_t i = 0; i < m.outputCount(); ++i) {
        if (m.output(i).name == "segment_back")
            output = i;
    }
    const auto& in = m.input(0).shape;
    const auto& out = m.output(output).shape;
    if (!isImageShape(in, 3) || !isImageShape(out, 1) || in[1] != out[1] || in[2] != out[2]) {
        return wrongModel();
    }
    return std::unique_ptr<PersonSegmenter>(new PersonSegmenter(std::move(*model), output));
}

PersonSegmenter::PersonSegmenter(std::unique_ptr<InferenceModel> model, std::size_t output)
    : model_(std::move(model)),
      output_(output),
      resampler_(model_->input(0).shape[2], model_->input(0).shape[1], 0.0f, 1.0f),
      pool_(PixelBufferPool::create(resampler_.tensorWidth(), resampler_.tensorHeight(),
                                    PixelBuffer::Format::OneComponent8)) {}

float PersonSegmenter::smoothed(float confidence, float previous) {
    const float p = confidence > 0 ? std::min(confidence, 1.0f) : 0.0f;
    const float u = uncertaintyTable()[std::size_t(p * uncertaintySteps + 0.5f)];
    return p + (previous - p) * u * smoothing;
}

void PersonSegmenter::reset() {
    previous_.clear();
    sequenceWidth_ = sequenceHeight_ = 0;
}

std::optional<PixelBuffer> PersonSegmenter::personMask(const PixelBuffer& frame) {
    if (!frame || frame.width() != sequenceWidth_ || frame.height() != sequenceHeight_)
        reset();
    if (!resampler_.resample(frame, resampler_.stretched(), model_->input(0).values())) {
        return std::nullopt;
    }
    if (!model_->run())
        return std::nullopt;
    auto mask = pool_->take();
    if (!mask)
        return std::nullopt;

    // The output scores the person (despite its name): 1 = person, 0 = room.
    const std::span<const float> scores = model_->output(output_).values();
    const bool continuing = previous_.size() == scores.size();
    if (!continuing)
        previous_.assign(scores.size(), 0.0f);
    const int width = maskWidth();
    for (int y = 0; y < maskHeight(); ++y) {
        uint8_t* row = mask->row(y);
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * width + x;
            const float p = continuing ? smoothed(scores[i], previous_[i])
                                       : (scores[i] > 0 ? std::min(scores[i], 1.0f) : 0.0f);
            previous_[i] = p;
            row[x] = uint8_t(p * 255.0f + 0.5f);
        }
    }
    sequenceWidth_ = frame.width();
    sequenceHeight_ = frame.height();
    return mask;
}

}  // namespace tavorix
