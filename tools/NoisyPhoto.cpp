/*
 * Renders a photo once at the output size, makes the noisy copies from that one picture, and from
 * then on just copies rows out of them. The costly work is all in load; paint reads the stored
 * frames and changes nothing.
 */
#include "NoisyPhoto.h"

#include <algorithm>
#include <cstring>

#include "CameraNoise.h"
#include "imaging/exec/RenderContext.h"
#include "imaging/recipe/Image.h"
#include "imaging/values/Size.h"

namespace tavorix::tool {

std::optional<NoisyPhoto> NoisyPhoto::load(const QString& path, double sigma) {
    const auto photo = Image::fromFile(path);
    if (!photo)
        return std::nullopt;
    const QImage fitted =
        RenderContext::renderBitmap(photo->aspectFill(outputSize), Rect::ofSize(outputSize))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (fitted.isNull())
        return std::nullopt;
    CameraNoise noise(sigma);
    std::vector<QImage> frames;
    for (int i = 0; i < cycle; ++i) {
        // A deep copy, so that the noise of one frame is not added on top of the noise of the
        // frame before.
        QImage frame = fitted.copy();
        noise.addTo(frame);
        frames.push_back(std::move(frame));
    }
    return NoisyPhoto(std::move(frames));
}

void NoisyPhoto::paint(const PixelBuffer& buffer, long n) const {
    // n must not be negative, as it ends up as an index. With a cycle of 8, n = 19 picks frame 3.
    const QImage& frame = frames_[std::size_t(n % cycle)];
    const int rows = std::min(buffer.height(), frame.height());
    const std::size_t bytes = std::size_t(std::min(buffer.width(), frame.width())) * 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(buffer.row(y), frame.constScanLine(y), bytes);
}

}  // namespace tavorix::tool
