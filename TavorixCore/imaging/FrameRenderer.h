#pragma once

#include <memory>
#include <optional>

#include "base/PixelBuffer.h"
#include "base/PixelBufferPool.h"
#include "imaging/Image.h"
#include "imaging/Size.h"

namespace tavorix {

class BackgroundCompositor;

// Renders recipes into pooled BGRA buffers of one fixed size, tagged BT.709, and carries this
// pipeline's own background compositor (its segmentation keeps state from frame to frame, so
// it is never shared between pipelines).
// Queue: used from one queue at a time (its owner's); the pool hands out and takes back buffers
// on any thread.
class FrameRenderer {
public:
    // What a source yields for one tick: the finished picture and, when it was segmented, the
    // picture that still shows the person in the room and its person mask.
    struct Layers {
        Image image;
        std::optional<PixelBuffer> person;
        std::optional<PixelBuffer> mask;
    };

    explicit FrameRenderer(Size size, std::shared_ptr<BackgroundCompositor> compositor = nullptr);

    // A buffer of exactly `size` holding image over (0, 0) … size, or none when the pool is
    // missing or exhausted. The buffer returns to the pool when its last copy goes.
    std::optional<PixelBuffer> render(const Image& image);
    // The image's pixels in a buffer of exactly `size`: when the image is nothing but a stored
    // BGRA buffer of that size at the origin, that very buffer (nothing is copied; it is not one
    // of the pool's), else `render(image)`.
    std::optional<PixelBuffer> pixels(const Image& image);

    Size size() const { return size_; }
    BackgroundCompositor* compositor() const { return compositor_.get(); }
    const std::shared_ptr<PixelBufferPool>& pool() const { return pool_; }

private:
    const Size size_;
    std::shared_ptr<BackgroundCompositor> compositor_;
    std::shared_ptr<PixelBufferPool> pool_;
};

}  // namespace tavorix
