#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/PixelBuffer.h"
#include "base/PixelBufferPool.h"
#include "base/Result.h"
#include "vision/InferenceModel.h"
#include "vision/PersonSegmentation.h"
#include "vision/TensorResampler.h"

namespace tavorix {

// Person segmentation with the selfie-segmentation model (landscape, 256 × 144): each frame is
// stretched to the model's input as RGB in 0…1 through a low-pass filter, and the model's
// person confidence becomes a one-channel mask at that size, 255 = person. Successive frames of
// one sequence are smoothed: where the new frame is uncertain, the previous mask carries over.
// A frame of another size starts a new sequence.
// Queue: the queue of the pipeline that owns it.
class PersonSegmenter : public PersonSegmentation {
public:
    // The weight of the previous mask where the new one is fully uncertain.
    static constexpr float smoothing = 0.7f;
    // A pixel's confidence after smoothing: the new confidence, pulled towards the previous one
    // by `smoothing` times its uncertainty (1 at 0.5, 0 at 0 and 1).
    static float smoothed(float confidence, float previous);

    // With the model from the models folder (ModelLocator); the error is the message the user
    // reads after the fixed prefix, naming a missing or unreadable file.
    static Result<std::unique_ptr<PersonSegmenter>, std::string> create();
    static Result<std::unique_ptr<PersonSegmenter>, std::string> create(
        const std::filesystem::path& modelFile);

    std::optional<PixelBuffer> personMask(const PixelBuffer& frame) override;
    // Forgets the previous frames: the next frame starts a new sequence.
    void reset();

    int maskWidth() const { return resampler_.tensorWidth(); }
    int maskHeight() const { return resampler_.tensorHeight(); }

private:
    PersonSegmenter(std::unique_ptr<InferenceModel> model, std::size_t output);

    std::unique_ptr<InferenceModel> model_;
    std::size_t output_;
    TensorResampler resampler_;
    std::shared_ptr<PixelBufferPool> pool_;
    std::vector<float> previous_;  // empty at the start of a sequence
    int sequenceWidth_ = 0;
    int sequenceHeight_ = 0;
};

}  // namespace tavorix
