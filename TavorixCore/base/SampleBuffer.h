#pragma once

#include <optional>

#include "base/MediaTime.h"
#include "base/PixelBuffer.h"

namespace tavorix {

// A pixel buffer stamped with a presentation time of the host clock and a duration of one
// frame (1/30 s). Cheap to copy: it shares the pixel buffer.
class SampleBuffer {
public:
    // None when there is no buffer or the time is invalid.
    static std::optional<SampleBuffer> make(const PixelBuffer& pixels, MediaTime presentationTime);

    const PixelBuffer& pixelBuffer() const { return pixels_; }
    MediaTime presentationTime() const { return presentationTime_; }
    MediaTime duration() const { return MediaTime::make(1, 30); }
    MediaTime decodeTime() const { return MediaTime::invalid(); }

private:
    SampleBuffer(PixelBuffer pixels, MediaTime time)
        : pixels_(std::move(pixels)), presentationTime_(time) {}
    PixelBuffer pixels_;
    MediaTime presentationTime_;
};

}  // namespace tavorix
