#include "vision/FaceDetector.h"

#include <algorithm>
#include <cmath>

#include "vision/ModelLocator.h"

namespace tavorix {

namespace {

constexpr int anchorCount = 896;
constexpr int valuesPerAnchor = 16;

float areaOf(const FaceDetector::Candidate& c) {
    return std::max(0.0f, c.xMax - c.xMin) * std::max(0.0f, c.yMax - c.yMin);
}

float overlap(const FaceDetector::Candidate& a, const FaceDetector::Candidate& b) {
    const float width = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
    const float height = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
    if (width <= 0 || height <= 0)
        return 0;
    const float intersection = width * height;
    const float united = areaOf(a) + areaOf(b) - intersection;
    return united > 0 ? intersection / united : 0;
}

}  // namespace

Result<std::unique_ptr<FaceDetector>, std::string> FaceDetector::create() {
    auto path = ModelLocator::find(ModelLocator::faceDetectionModel);
    if (!path)
        return path.error();
    return create(*path);
}

Result<std::unique_ptr<FaceDetector>, std::string> FaceDetector::create(
    const std::filesystem::path& modelFile) {
    auto file = ModelFile::load(modelFile);
    if (!file)
        return file.error();
    auto model = InferenceModel::create(*file);
    if (!model) {
        return "a modell nem futtatható (" + modelFile.string() + "): " + model.error();
    }
    InferenceModel& m = **model;
    std::size_t regressors = m.outputCount(), classificators = m.outputCount();
    for (std::size_t i = 0; i < m.outputCount(); ++i) {
        if (m.output(i).shape == std::vector<int32_t>{1, anchorCount, valuesPerAnchor}) {
            regressors = i;
        }
        if (m.output(i).shape == std::vector<int32_t>{1, anchorCount, 1})
            classificators = i;
    }
    const auto& input = m.input(0).shape;
    if (m.inputCount() != 1 || input.size() != 4 || input[0] != 1 || input[1] != input[2] ||
        input[3] != 3 || regressors == m.outputCount() || classificators == m.outputCount()) {
        return "nem arcfelismerő modell: " + modelFile.string();
    }
    return std::unique_ptr<FaceDetector>(
        new FaceDetector(std::move(*model), regressors, classificators));
}

FaceDetector::FaceDetector(std::unique_ptr<InferenceModel> model, std::size_t regressors,
                           std::size_t classificators)
    : model_(std::move(model)),
      regressors_(regressors),
      classificators_(classificators),
      resampler_(model_->input(0).shape[2], model_->input(0).shape[1], -1.0f, 1.0f),
      anchors_(anchors()) {}

std::vector<FaceDetector::Anchor> FaceDetector::anchors() {
    // Four layers of two anchors per cell; layers of the same stride share their cells.
    constexpr int strides[] = {8, 16, 16, 16};
    constexpr int inputSize = 128;
    std::vector<Anchor> result;
    for (std::size_t layer = 0; layer < std::size(strides);) {
        std::size_t next = layer;
        while (next < std::size(strides) && strides[next] == strides[layer])
            ++next;
        const int perCell = 2 * int(next - layer);
        const int cells = inputSize / strides[layer];
        for (int y = 0; y < cells; ++y) {
            for (int x = 0; x < cells; ++x) {
                for (int k = 0; k < perCell; ++k) {
                    result.push_back({(x + 0.5f) / cells, (y + 0.5f) / cells});
                }
            }
        }
        layer = next;
    }
    return result;
}

std::vector<FaceDetector::Candidate> FaceDetector::decode(std::span<const float> regressors,
                                                          std::span<const float> logits,
                                                          const std::vector<Anchor>& anchors,
                                                          float inputSize) {
    std::vector<Candidate> candidates;
    const std::size_t count =
        std::min({anchors.size(), logits.size(), regressors.size() / valuesPerAnchor});
    for (std::size_t i = 0; i < count; ++i) {
        const float logit = std::clamp(logits[i], -100.0f, 100.0f);
        const float score = 1.0f / (1.0f + std::exp(-logit));
        if (!(score > minimumScore))
            continue;
        const float* raw = regressors.data() + i * valuesPerAnchor;
        const Anchor& anchor = anchors[i];
        const float x = raw[0] / inputSize + anchor.x;
        const float y = raw[1] / inputSize + anchor.y;
        const float width = raw[2] / inputSize;
        const float height = raw[3] / inputSize;
        Candidate c;
        c.xMin = x - width / 2;
        c.xMax = x + width / 2;
        c.yMin = y - height / 2;
        c.yMax = y + height / 2;
        for (int k = 0; k < 6; ++k) {
            c.keypoints[k][0] = raw[4 + 2 * k] / inputSize + anchor.x;
            c.keypoints[k][1] = raw[5 + 2 * k] / inputSize + anchor.y;
        }
        c.score = score;
        candidates.push_back(c);
    }
    return candidates;
}

std::vector<FaceDetector::Candidate> FaceDetector::suppress(std::vector<Candidate> remaining) {
    std::stable_sort(remaining.begin(), remaining.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    std::vector<Candidate> kept;
    while (!remaining.empty()) {
        const Candidate best = remaining.front();
        std::vector<Candidate> rest;
        Candidate merged{};
        float total = 0;
        for (const Candidate& c : remaining) {
            if (overlap(c, best) <= overlapThreshold) {
                rest.push_back(c);
                continue;
            }
            total += c.score;
            merged.xMin += c.xMin * c.score;
            merged.yMin += c.yMin * c.score;
            merged.xMax += c.xMax * c.score;
            merged.yMax += c.yMax * c.score;
            for (int k = 0; k < 6; ++k) {
                merged.keypoints[k][0] += c.keypoints[k][0] * c.score;
                merged.keypoints[k][1] += c.keypoints[k][1] * c.score;
            }
        }
        if (total > 0) {
            merged.xMin /= total;
            merged.yMin /= total;
            merged.xMax /= total;
            merged.yMax /= total;
            for (auto& point : merged.keypoints) {
                point[0] /= total;
                point[1] /= total;
            }
            merged.score = best.score;
        } else {
            merged = best;  // a degenerate box overlaps nothing, not even itself
            rest.erase(rest.begin());
        }
        kept.push_back(merged);
        remaining = std::move(rest);
    }
    return kept;
}

std::optional<std::vector<DetectedFace>> FaceDetector::faces(const PixelBuffer& frame) {
    if (!frame)
        return std::nullopt;
    const auto placement = resampler_.fitted(frame.width(), frame.height());
    if (!resampler_.resample(frame, placement, model_->input(0).values()))
        return std::nullopt;
    if (!model_->run())
        return std::nullopt;

    const float inputSize = float(resampler_.tensorWidth());
    const auto candidates =
        suppress(decode(model_->output(regressors_).values(),
                        model_->output(classificators_).values(), anchors_, inputSize));

    // From the letterboxed input back to the frame, then to y up.
    const auto toFrameX = [&](float x) {
        return (double(x) * resampler_.tensorWidth() - placement.x) / placement.width;
    };
    const auto toFrameY = [&](float y) {
        return (double(y) * resampler_.tensorHeight() - placement.y) / placement.height;
    };
    std::vector<DetectedFace> result;
    for (const Candidate& c : candidates) {
        DetectedFace face;
        const double left = toFrameX(c.xMin), right = toFrameX(c.xMax);
        const double top = toFrameY(c.yMin), bottom = toFrameY(c.yMax);
        face.box = {left, 1 - bottom, right - left, bottom - top};
        // The line from the right eye (on the picture's left) to the left eye, in pixels.
        const double dx =
            (toFrameX(c.keypoints[1][0]) - toFrameX(c.keypoints[0][0])) * frame.width();
        const double dy =
            (toFrameY(c.keypoints[0][1]) - toFrameY(c.keypoints[1][1])) * frame.height();
        face.roll = std::atan2(dy, dx);
        face.score = c.score;
        result.push_back(face);
    }
    return result;
}

}  // namespace tavorix
