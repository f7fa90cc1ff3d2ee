#pragma once

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "base/PixelBuffer.h"

namespace tavorix::testing {

// The largest difference in levels of any byte of two BGRA pictures of equal size.
inline int largestByteDifference(const PixelBuffer& a, const PixelBuffer& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int i = 0; i < a.width() * 4; ++i)
            largest = std::max(largest, std::abs(int(a.row(y)[i]) - int(b.row(y)[i])));
    }
    return largest;
}

// The same of two 32-bit bitmaps; with colourOnly, the alpha bytes are left out.
inline int largestByteDifference(const QImage& a, const QImage& b, bool colourOnly = false) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const std::uint8_t* p = a.constScanLine(y);
        const std::uint8_t* q = b.constScanLine(y);
        for (int i = 0; i < a.width() * 4; ++i) {
            if (!(colourOnly && i % 4 == 3))
                largest = std::max(largest, std::abs(int(p[i]) - int(q[i])));
        }
    }
    return largest;
}

}  // namespace tavorix::testing
