/*
 * Chooses once, in the constructor, how a node's rows will be served, and row() follows that
 * choice: a colour row filled in advance, 8-bit pixels converted on demand into one reused scratch
 * row, or a fetched tile. A materialised node goes straight to the tile.
 */
#include "imaging/RowReader.h"

#include "imaging/RowKernels.h"
#include "imaging/ScratchArena.h"

namespace tavorix {

RowReader::RowReader(const Evaluator& evaluator, const ImageNode& node, const PixelRect& region)
    : region_(region) {
    Color color;
    if (!evaluator.isMaterialised(node)) {
        if (node.uniformColor(region, color)) {
            uniform_ = true;
            buffer_ = ScratchArena::local().allocate(std::size_t(region.width) * 4);
            for (int i = 0; i < region.width; ++i) {
                buffer_[i * 4 + 0] = color.r;
                buffer_[i * 4 + 1] = color.g;
                buffer_[i * 4 + 2] = color.b;
                buffer_[i * 4 + 3] = color.a;
            }
            return;
        }
        if (node.storedPixels(region, stored_) &&
            stored_.buffer.format() == PixelBuffer::Format::BGRA8) {
            fromStored_ = true;
            buffer_ = ScratchArena::local().allocate(std::size_t(region.width) * 4);
            return;
        }
    }
    tile_ = evaluator.fetch(node, region);
}

const float* RowReader::row(int y) const {
    if (uniform_)
        return buffer_;
    if (fromStored_) {
        // y counts upward while buffer rows count down from the top. In a buffer 100 high with
        // stored_.region.y = 10, the region's sixth row has sy = 15 and is read from buffer row
        // 84.
        const int sy = stored_.region.y + (y - region_.y);
        const std::uint8_t* s = stored_.buffer.row(stored_.buffer.height() - 1 - sy) +
                                std::size_t(stored_.region.x) * 4;
        RowKernels::best().bgraToFloat(s, region_.width, buffer_);
        return buffer_;
    }
    return tile_.row(y);
}

}  // namespace tavorix
