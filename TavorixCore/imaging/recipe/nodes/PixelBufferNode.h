/*
 * Turns stored 8-bit rows into float pixels for the requested region. The buffer's format picks
 * the conversion: BGRA8 goes through the row kernels, and any other format is read as one byte a
 * pixel and goes through grayToFloat. The region is not clipped, so it must lie within the buffer.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/PixelBuffer.h"
#include "imaging/kernels/PixelConversion.h"
#include "imaging/kernels/RowKernels.h"
#include "imaging/memory/ScratchPixels.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/recipe/NodeReader.h"

namespace tavorix {

// Stored 8-bit pixels (BGRA or one channel), the bottom row first.
class PixelBufferNode final : public ImageNode {
public:
    explicit PixelBufferNode(const PixelBuffer& buffer)
        : ImageNode(Operation::pixelBuffer, {0, 0, double(buffer.width()), double(buffer.height())},
                    {}, Facts::cheap()),
          buffer_(buffer) {}

    PixelRect inputRegion(std::size_t, const PixelRect&) const override { return {}; }

    Tile evaluate(const PixelRect& region, const NodeReader&,
                  const Tile* destination) const override {
        const Tile out = ScratchPixels::output(region, destination);
        const int height = buffer_.height();
        const bool bgra = buffer_.format() == PixelBuffer::Format::BGRA8;
        for (int y = region.y; y < region.maxY(); ++y) {
            // Recipe row 0 is the buffer's last row: with a height of 100, y = 0 reads row 99. The
            // column offset counts bytes, so x = 3 starts at byte 12 in BGRA and at byte 3 in one
            // channel.
            const std::uint8_t* s = buffer_.row(height - 1 - y) + region.x * (bgra ? 4 : 1);
            if (bgra) {
                RowKernels::best().bgraToFloat(s, region.width, out.row(y));
            } else {
                grayToFloat(s, region.width, out.row(y));
            }
        }
        return out;
    }

    const PixelBuffer& buffer() const { return buffer_; }

private:
    const PixelBuffer buffer_;
};

}  // namespace tavorix
