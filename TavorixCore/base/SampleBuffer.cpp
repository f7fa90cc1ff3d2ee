#include "base/SampleBuffer.h"

namespace tavorix {

std::optional<SampleBuffer> SampleBuffer::make(const PixelBuffer& pixels,
                                               MediaTime presentationTime) {
    if (!pixels || !presentationTime.isValid())
        return std::nullopt;
    return SampleBuffer(pixels, presentationTime);
}

}  // namespace tavorix
