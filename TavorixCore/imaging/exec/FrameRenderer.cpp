/*
 * Draws images of one fixed size into buffers taken from a pool, running the work in its own arena
 * unless the renderer shares all threads. An image that is just a stored buffer of the right shape
 * can skip drawing and be handed back as it is.
 */
#include "imaging/exec/FrameRenderer.h"

#include <cassert>
#include <cmath>

#include "imaging/exec/RenderContext.h"
#include "imaging/memory/RenderArena.h"
#include "imaging/plan/BuiltInRules.h"
#include "imaging/recipe/ImageNode.h"

namespace tavorix {

FrameRenderer::FrameRenderer(Size size, Share share) : size_(size) {
    // The sizes are cast to int below, which would silently drop a fraction.
    assert(std::isfinite(size.width) && std::isfinite(size.height) &&
           size.width == std::floor(size.width) && size.height == std::floor(size.height));
    pool_ = PixelBufferPool::create(int(size.width), int(size.height), PixelBuffer::Format::BGRA8);
    if (share != Share::all)
        arena_ =
            std::make_unique<RenderArena>(share == Share::bounded ? -1 : 0, share == Share::first);
}

FrameRenderer::~FrameRenderer() = default;

std::optional<PixelBuffer> FrameRenderer::render(const Image& image) {
    if (!pool_)
        return std::nullopt;
    auto buffer = pool_->take();
    if (!buffer)
        return std::nullopt;
    if (arena_) {
        arena_->execute([&] { RenderContext::render(image, Rect::ofSize(size_), *buffer); });
    } else {
        RenderContext::render(image, Rect::ofSize(size_), *buffer);
    }
    buffer->setColorTags(PixelBuffer::bt709Tags());
    return buffer;
}

std::optional<PixelBuffer> FrameRenderer::pixels(const Image& image) {
    const PixelRect whole{0, 0, int(size_.width), int(size_.height)};
    StoredPixels stored;
    // The node is tested before it is dereferenced. Extent, stored region and buffer size must all
    // match the whole frame, so a crop or a shifted view of a larger buffer is rendered instead.
    if (image.node() && image.extent() == whole.rect() &&
        builtInRules().storedPixels(*image.node(), whole, stored) && stored.region == whole &&
        stored.buffer.format() == PixelBuffer::Format::BGRA8 &&
        stored.buffer.width() == whole.width && stored.buffer.height() == whole.height) {
        return stored.buffer;
    }
    return render(image);
}

}  // namespace tavorix
