#pragma once

#include <memory>
#include <optional>

#include "base/PixelBuffer.h"
#include "base/PixelBufferPool.h"
#include "imaging/Image.h"
#include "imaging/Size.h"

namespace tavorix {

// Renders recipes into pooled BGRA buffers of one fixed size, tagged BT.709.
// Queue: used from one queue at a time (its owner's); the pool hands out and takes back buffers
// on any thread.
class FrameRenderer {
public:
    explicit FrameRenderer(Size size);

    // A buffer of exactly `size` holding image over (0, 0) … size, or none when the pool is
    // missing or exhausted. The buffer returns to the pool when its last copy goes.
    std::optional<PixelBuffer> render(const Image& image);
    // The image's pixels in a buffer of exactly `size`: when the image is nothing but a stored
    // BGRA buffer of that size at the origin, that very buffer (nothing is copied; it is not one
    // of the pool's), else `render(image)`.
    std::optional<PixelBuffer> pixels(const Image& image);

    Size size() const { return size_; }
    const std::shared_ptr<PixelBufferPool>& pool() const { return pool_; }

private:
    const Size size_;
    std::shared_ptr<PixelBufferPool> pool_;
};

}  // namespace tavorix
