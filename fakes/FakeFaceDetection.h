#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/PixelBuffer.h"
#include "vision/DetectedFace.h"
#include "vision/FaceDetection.h"

namespace tavorix::fakes {

// A face detection that answers what its script says (a list of faces, or a failure) and
// counts its calls; the script may be changed between frames through the shared state. When
// `answerFor` is set, it answers instead, frame by frame.
class FakeFaceDetection : public FaceDetection {
public:
    struct Script {
        std::optional<std::vector<DetectedFace>> answer = std::vector<DetectedFace>{};
        int calls = 0;
        std::function<std::optional<std::vector<DetectedFace>>(const PixelBuffer&)> answerFor;
    };

    explicit FakeFaceDetection(std::shared_ptr<Script> script) : script_(std::move(script)) {}
    std::optional<std::vector<DetectedFace>> faces(const PixelBuffer& frame) override {
        ++script_->calls;
        return script_->answerFor ? script_->answerFor(frame) : script_->answer;
    }

private:
    std::shared_ptr<Script> script_;
};

}  // namespace tavorix::fakes
