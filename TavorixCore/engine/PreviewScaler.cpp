#include "engine/PreviewScaler.h"

#include <cmath>

#include "imaging/exec/FrameRenderer.h"
#include "imaging/recipe/Image.h"

namespace tavorix {

namespace {

constexpr double largest = 1 << 15;

}  // namespace

PreviewScaler::PreviewScaler() = default;
PreviewScaler::~PreviewScaler() = default;

void PreviewScaler::setSize(Size pixels) {
    const Size size{std::round(pixels.width), std::round(pixels.height)};
    if (renderer_ && renderer_->size() == size)
        return;
    shrunkFrom_ = {};
    shrunk_ = {};
    renderer_.reset();
    if (size.width >= 1 && size.height >= 1 && size.width <= largest && size.height <= largest)
        renderer_ = std::make_unique<FrameRenderer>(size, FrameRenderer::Share::first);
}

std::optional<PixelBuffer> PreviewScaler::preview(const PixelBuffer& frame) {
    if (!renderer_ || !frame)
        return frame;
    const Size size = renderer_->size();
    if (frame.width() == size.width && frame.height() == size.height)
        return frame;
    if (frame.isSameAs(shrunkFrom_))
        return shrunk_;
    auto made = renderer_->render(Image::fromPixelBuffer(frame).aspectFill(size));
    if (!made)
        return std::nullopt;
    shrunkFrom_ = frame;
    shrunk_ = *made;
    return shrunk_;
}

}  // namespace tavorix
