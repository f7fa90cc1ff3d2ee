#pragma once

#include <optional>
#include <vector>

#include "base/PixelBuffer.h"
#include "vision/DetectedFace.h"

namespace tavorix {

// Face detection on the frames of one pipeline.
// Queue: the queue of the pipeline that owns it.
class FaceDetection {
public:
    virtual ~FaceDetection() = default;
    // The faces of a BGRA frame (possibly none); none when detection fails.
    virtual std::optional<std::vector<DetectedFace>> faces(const PixelBuffer& frame) = 0;
};

}  // namespace tavorix
