#pragma once

#include <memory>
#include <optional>

#include "base/PixelBuffer.h"
#include "base/PixelBufferPool.h"
#include "imaging/recipe/Image.h"
#include "imaging/values/Size.h"

namespace tavorix {

class RenderArena;

// Renders recipes into pooled BGRA buffers of one fixed size, tagged BT.709.
// Queue: used from one queue at a time (its owner's); the pool hands out and takes back buffers
// on any thread.
class FrameRenderer {
public:
    // How a renderer shares the process's render threads with the other renderers.
    enum class Share {
        all,      // every render thread, like any other work
        first,    // every render thread, ahead of all other render work: output due on time
        bounded,  // all render threads but one, behind `first` work (the caller's own thread
                  // always works on its render)
    };

    explicit FrameRenderer(Size size, Share share = Share::all);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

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
    std::unique_ptr<RenderArena> arena_;  // none: the process's shared render threads
};

}  // namespace tavorix
