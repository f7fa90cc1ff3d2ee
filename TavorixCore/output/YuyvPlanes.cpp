#include "output/YuyvPlanes.h"

namespace tavorix {

void YuyvPlanes::convert(const uint8_t* yuyv, std::size_t yuyvStride, uint8_t* planes, int width,
                         int height, Layout layout) {
    const std::size_t w = std::size_t(width);
    const std::size_t lumaSize = w * std::size_t(height);
    uint8_t* luma = planes;
    uint8_t* chroma = planes + lumaSize;
    const std::size_t chromaWidth = w / 2;
    const std::size_t chromaRows = std::size_t(height) / 2;
    for (std::size_t y = 0; y < std::size_t(height); ++y) {
        const uint8_t* row = yuyv + y * yuyvStride;
        uint8_t* out = luma + y * w;
        for (std::size_t x = 0; x < w; ++x)
            out[x] = row[2 * x];
    }
    for (std::size_t y = 0; y < chromaRows; ++y) {
        const uint8_t* top = yuyv + 2 * y * yuyvStride;
        const uint8_t* bottom = top + yuyvStride;
        if (layout == Layout::nv12) {
            uint8_t* out = chroma + y * w;
            for (std::size_t x = 0; x < chromaWidth; ++x) {
                out[2 * x] = uint8_t((top[4 * x + 1] + bottom[4 * x + 1] + 1) >> 1);
                out[2 * x + 1] = uint8_t((top[4 * x + 3] + bottom[4 * x + 3] + 1) >> 1);
            }
        } else {
            uint8_t* u = chroma + y * chromaWidth;
            uint8_t* v = chroma + chromaRows * chromaWidth + y * chromaWidth;
            for (std::size_t x = 0; x < chromaWidth; ++x) {
                u[x] = uint8_t((top[4 * x + 1] + bottom[4 * x + 1] + 1) >> 1);
                v[x] = uint8_t((top[4 * x + 3] + bottom[4 * x + 3] + 1) >> 1);
            }
        }
    }
}

}  // namespace tavorix
