#pragma once

#include <optional>

#include "base/PixelBuffer.h"
#include "imaging/exec/FrameRenderer.h"
#include "imaging/recipe/Image.h"

namespace tavorix {

// The picture a look works on, held steady from frame to frame where the person is (SteadyPass),
// so that the look does not shimmer with the camera's noise; where the mask is below the pass's
// threshold it is the live picture. The cartoon look reads the person through it.
// Queue: the engine queue.
class SteadyPicture {
public:
    SteadyPicture();

    // This frame (1920 × 1080) held steady, with `mask` over its extent. The first frame, and
    // the first after `clear`, is the live one; when nothing can be rendered, the live one.
    Image steadied(const Image& live, const Image& mask);
    void clear();
    bool holds() const { return held_.has_value(); }

private:
    FrameRenderer renderer_;
    std::optional<PixelBuffer> held_;
};

}  // namespace tavorix
