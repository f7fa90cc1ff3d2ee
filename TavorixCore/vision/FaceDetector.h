#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "base/Result.h"
#include "vision/FaceDetection.h"
#include "vision/InferenceModel.h"
#include "vision/TensorResampler.h"

namespace tavorix {

// Face detection with the short-range BlazeFace model: the frame is fitted (letterboxed) into
// the 128 × 128 input as RGB in −1…1; each of the 896 anchors gives a score (sigmoid of its
// logit) and a box with six key points relative to the anchor; boxes scoring above 0.5 are
// merged by weighted non-maximum suppression. The roll comes from the two eye key points.
// Queue: the queue of the pipeline that owns it.
class FaceDetector : public FaceDetection {
public:
    static constexpr double minimumScore = 0.5;
    static constexpr double overlapThreshold = 0.3;  // intersection over union

    struct Anchor {
        float x = 0, y = 0;  // centre in the input, 0…1 from the top left
    };
    // A candidate in input coordinates (0…1 from the top left).
    struct Candidate {
        float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        float keypoints[6][2] = {};  // right eye, left eye, nose, mouth, right ear, left ear
        float score = 0;
    };

    // With the model from the models folder (ModelLocator); the error is the message the user
    // reads after the fixed prefix, naming a missing or unreadable file.
    static Result<std::unique_ptr<FaceDetector>, std::string> create();
    static Result<std::unique_ptr<FaceDetector>, std::string> create(
        const std::filesystem::path& modelFile);

    std::optional<std::vector<DetectedFace>> faces(const PixelBuffer& frame) override;

    // The model's anchors: 16 × 16 cells with 2 anchors each, then 8 × 8 cells with 6.
    static std::vector<Anchor> anchors();
    // Candidates above minimumScore from the raw outputs (16 numbers and one logit per anchor).
    static std::vector<Candidate> decode(std::span<const float> regressors,
                                         std::span<const float> logits,
                                         const std::vector<Anchor>& anchors, float inputSize);
    // Overlapping candidates merged, each group into the score-weighted mean of its members,
    // keeping the best score; best first.
    static std::vector<Candidate> suppress(std::vector<Candidate> candidates);

private:
    FaceDetector(std::unique_ptr<InferenceModel> model, std::size_t regressors,
                 std::size_t classificators);

    std::unique_ptr<InferenceModel> model_;
    std::size_t regressors_;
    std::size_t classificators_;
    TensorResampler resampler_;
    std::vector<Anchor> anchors_;
};

}  // namespace tavorix
