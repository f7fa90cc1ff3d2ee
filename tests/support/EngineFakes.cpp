/*
 * Builds small pixel buffers with known contents for tests and reads single pixels back for
 * comparison.
 */
#include "support/EngineFakes.h"

namespace tavorix::testing {

PixelBuffer solidBuffer(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
    PixelBuffer buffer = *PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = buffer.row(y);
        for (int x = 0; x < width; ++x) {
            row[4 * x] = b;
            row[4 * x + 1] = g;
            row[4 * x + 2] = r;
            row[4 * x + 3] = 255;
        }
    }
    return buffer;
}

// The far edges are left out: x0 = 2 and x1 = 5 mark columns 2, 3 and 4. Nothing is clipped, so
// the rectangle must lie within the mask.
PixelBuffer rectangleMask(int width, int height, int x0, int y0, int x1, int y1) {
    PixelBuffer mask = *PixelBuffer::create(width, height, PixelBuffer::Format::OneComponent8);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x)
            mask.row(y)[x] = 255;
    }
    return mask;
}

Bgra pixelAt(const PixelBuffer& buffer, int x, int y) {
    const uint8_t* p = buffer.row(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace tavorix::testing
