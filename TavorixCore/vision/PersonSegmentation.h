#pragma once

#include <optional>

#include "base/PixelBuffer.h"

namespace tavorix {

// Person segmentation of one sequence of frames: it may keep state from frame to frame
// (temporal smoothing), so one instance serves one pipeline only.
// Queue: the queue of the pipeline that owns it.
class PersonSegmentation {
public:
    virtual ~PersonSegmentation() = default;
    // A one-channel 8-bit mask, 255 = person, at the resolution the segmentation chooses; none
    // when segmentation fails.
    virtual std::optional<PixelBuffer> personMask(const PixelBuffer& frame) = 0;
};

}  // namespace tavorix
