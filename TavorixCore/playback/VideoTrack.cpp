#include "playback/VideoTrack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tavorix {

int squareWidth(int width, double pixelAspect) {
    if (!(std::isfinite(pixelAspect) && pixelAspect > 0))
        return width;
    return std::max(1, int(std::lround(width * pixelAspect)));
}

int VideoTrack::displayWidth() const {
    return squareWidth(width, pixelAspect);
}

std::optional<PixelBuffer> VideoTrack::upright(const PixelBuffer& frame) const {
    if (rotation == 0 || !frame || frame.format() != PixelBuffer::Format::BGRA8)
        return frame;
    const int w = frame.width();
    const int h = frame.height();
    const bool quarter = rotation % 180 != 0;
    auto turned = PixelBuffer::create(quarter ? h : w, quarter ? w : h, PixelBuffer::Format::BGRA8);
    if (!turned)
        return std::nullopt;
    turned->setColorTags(frame.colorTags());
    const int outWidth = turned->width();
    const int outHeight = turned->height();
    for (int dy = 0; dy < outHeight; ++dy) {
        auto* out = reinterpret_cast<uint32_t*>(turned->row(dy));
        for (int dx = 0; dx < outWidth; ++dx) {
            // The stored pixel that lands on (dx, dy) after turning clockwise by `rotation`.
            int sx = 0;
            int sy = 0;
            switch (rotation) {
                case 90:
                    sx = dy;
                    sy = h - 1 - dx;
                    break;
                case 180:
                    sx = w - 1 - dx;
                    sy = h - 1 - dy;
                    break;
                default:  // 270
                    sx = w - 1 - dy;
                    sy = dx;
                    break;
            }
            std::memcpy(&out[dx], frame.row(sy) + std::size_t(sx) * 4, 4);
        }
    }
    return turned;
}

}  // namespace tavorix
