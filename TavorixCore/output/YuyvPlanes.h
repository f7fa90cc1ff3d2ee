#pragma once

#include <cstddef>
#include <cstdint>

namespace tavorix {

// YUYV 4:2:2 → 4:2:0 planes, for consumers that ask for NV12 or I420 instead: the luma is taken
// as it is and each chroma sample is the rounded mean of the two rows it covers.
// Stateless and thread-safe.
class YuyvPlanes {
public:
    enum class Layout {
        nv12,  // the Y plane, then one plane of interleaved U V
        i420,  // the Y plane, then the U plane, then the V plane
    };

    // The bytes of one picture of an even width and height, planes packed without padding.
    static std::size_t size(int width, int height) {
        return std::size_t(width) * std::size_t(height) * 3 / 2;
    }

    // Writes `size(width, height)` bytes to `planes`.
    static void convert(const uint8_t* yuyv, std::size_t yuyvStride, uint8_t* planes, int width,
                        int height, Layout layout);
};

}  // namespace tavorix
