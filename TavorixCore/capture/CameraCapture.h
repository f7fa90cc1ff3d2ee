#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "base/MediaClock.h"
#include "base/MediaTime.h"
#include "base/PixelBuffer.h"
#include "base/SerialQueue.h"
#include "capture/Background.h"
#include "imaging/FrameRenderer.h"
#include "vision/PersonSegmentation.h"

namespace tavorix {

// The camera side: turns each camera frame into a ready-to-show 1920 × 1080 frame (zoom and
// background applied) and keeps the newest one for the engine.
// Queue: every field lives on `queue()` ("….capture") except `latest_`, which is guarded by
// `lock_` and read by the engine queue.
class CameraCapture {
public:
    // One processed camera frame.
    struct Frame {
        PixelBuffer pixels;                // the finished picture (or the camera's own buffer)
        std::optional<PixelBuffer> person; // the zoomed picture before the background, when masked
        std::optional<PixelBuffer> mask;   // person mask of `person`
    };

    explicit CameraCapture(std::unique_ptr<PersonSegmentation> segmentation = nullptr,
                           MediaClock::Source clock = MediaClock::system());
    ~CameraCapture();

    // A copy of the newest processed frame, taken under the lock.
    std::optional<Frame> latest() const;

    void setBackground(Background background);
    void setZoom(double zoom);
    void setNeedsMask(bool on);

    // A camera buffer with its capture time; called on the capture queue by the device layer.
    void receive(const PixelBuffer& buffer, MediaTime presentationTime);

    SerialQueue& queue() { return queue_; }

private:
    std::optional<Frame> process(const PixelBuffer& buffer);
    void publish(std::optional<Frame> frame);

    MediaClock::Source clock_;
    FrameRenderer renderer_;
    Background background_;
    double zoom_ = 1.0;
    bool needsMask_ = false;

    mutable std::mutex lock_;
    std::optional<Frame> latest_;  // guarded by lock_

    SerialQueue queue_;  // last: it drains before the fields above go
};

}  // namespace tavorix
