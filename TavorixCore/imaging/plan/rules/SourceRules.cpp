/*
 * Supplies pixels from the nodes that have no inputs: stored 8-bit buffers, constants and linear
 * gradients. A buffer can be read as float rows through StoredRows, as a plane of red, or as its
 * own bytes; a constant gives uniform rows or a filled plane, and a gradient its red. Picture rows
 * count upward while buffer rows are stored from the top, so y is flipped wherever a buffer row is
 * fetched.
 */
#include "imaging/plan/rules/SourceRules.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "imaging/kernels/PixelConversion.h"
#include "imaging/kernels/RowKernels.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/memory/ScratchPixels.h"
#include "imaging/plan/RuleTable.h"
#include "imaging/recipe/NodeReader.h"
#include "imaging/recipe/nodes/ConstantNode.h"
#include "imaging/recipe/nodes/LinearGradientNode.h"
#include "imaging/recipe/nodes/PixelBufferNode.h"

namespace tavorix {

namespace {

// Rows of a stored 8-bit buffer (BGRA or one channel), converted as they are read.
class StoredRows final : public RowSource {
public:
    // The region must lie inside the buffer, because the row functions offset their pointers by
    // its coordinates without a test. The buffer is held by reference and must outlive the rows.
    StoredRows(const PixelBuffer& buffer, const PixelRect& region, int channels)
        : RowSource(region, channels),
          buffer_(buffer),
          row_(ScratchArena::local().allocate(std::size_t(floats()))) {}

    const float* row(int y) override {
        rowInto(y, row_);
        return row_;
    }

    const std::uint8_t* storedBgra(int y) override {
        // The bytes can stand for the row only if they are BGRA and the reader wants all four
        // channels. rowBgra relies on the null to tell the cases apart.
        if (buffer_.format() != PixelBuffer::Format::BGRA8 || channels() != 4)
            return nullptr;
        // In a buffer 100 rows high, y = 0 is stored row 99 and y = 99 is stored row 0.
        return buffer_.row(buffer_.height() - 1 - y) + std::size_t(region().x) * 4;
    }

    void rowBgra(int y, std::uint8_t* out) override {
        // BGRA bytes are copied as they are, without a detour through floats; other cases are left
        // to the base class.
        if (const std::uint8_t* s = storedBgra(y))
            std::memcpy(out, s, std::size_t(region().width) * 4);
        else
            RowSource::rowBgra(y, out);
    }

    void rowInto(int y, float* out) override {
        const bool bgra = buffer_.format() == PixelBuffer::Format::BGRA8;
        // A pixel takes four bytes in BGRA and one in a single-channel buffer, so the column
        // offset depends on the format.
        const std::uint8_t* s =
            buffer_.row(buffer_.height() - 1 - y) + std::size_t(region().x) * (bgra ? 4 : 1);
        const int n = region().width;
        // The format chooses how bytes are read and channels() how many floats a pixel gets, which
        // makes four conversions. Reading only the red of BGRA avoids converting the other three
        // channels.
        if (bgra) {
            if (channels() == 4)
                RowKernels::best().bgraToFloat(s, n, out);
            else
                bgraRedToPlane(s, n, out);
        } else {
            if (channels() == 4)
                grayToFloat(s, n, out);
            else
                grayToPlane(s, n, out);
        }
    }

private:
    const PixelBuffer& buffer_;
    float* const row_;
};

const PixelBufferNode& bufferOf(const ImageNode& node) {
    return static_cast<const PixelBufferNode&>(node);
}

bool isPixelBuffer(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::pixelBuffer;
}

Plane storedRed(const ImageNode& node, const PixelRect& region, const NodeReader&,
                const Plane* destination) {
    const PixelBuffer& buffer = bufferOf(node).buffer();
    const Plane out = ScratchPixels::output(region, destination);
    const int height = buffer.height();
    const bool bgra = buffer.format() == PixelBuffer::Format::BGRA8;
    for (int y = region.y; y < region.maxY(); ++y) {
        // The same flip and column offset as in StoredRows::rowInto, here for a whole plane of
        // red.
        const std::uint8_t* s = buffer.row(height - 1 - y) + region.x * (bgra ? 4 : 1);
        if (bgra) {
            bgraRedToPlane(s, region.width, out.row(y));
        } else {
            grayToPlane(s, region.width, out.row(y));
        }
    }
    return out;
}

RowSource::Ptr storedRows(const ImageNode& node, const PixelRect& region, int channels,
                          const NodeReader&) {
    return std::make_unique<StoredRows>(bufferOf(node).buffer(), region, channels);
}

bool storedPixels(const ImageNode& node, const PixelRect& region, const RuleTable&,
                  StoredPixels& out) {
    const PixelBuffer& buffer = bufferOf(node).buffer();
    // Bytes exist only inside the buffer, so reaching out by a single pixel is enough for a
    // refusal: a buffer 100 wide accepts columns 90 to 99 but not 90 to 100. out is set only on
    // success.
    if (!PixelRect{0, 0, buffer.width(), buffer.height()}.contains(region))
        return false;
    out = {buffer, region};
    return true;
}

bool isConstant(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::constant;
}

Plane constantRed(const ImageNode& node, const PixelRect& region, const NodeReader&,
                  const Plane* destination) {
    const Plane out = ScratchPixels::output(region, destination);
    const float r = static_cast<const ConstantNode&>(node).color().r;
    for (int y = region.y; y < region.maxY(); ++y)
        std::fill_n(out.row(y), region.width, r);
    return out;
}

RowSource::Ptr constantRows(const ImageNode& node, const PixelRect& region, int channels,
                            const NodeReader&) {
    const Color& color = static_cast<const ConstantNode&>(node).color();
    // Laid out in the channel order of float pixels, red first.
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    return RowSource::uniform(rgba, region, channels);
}

bool isLinearGradient(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::linearGradient;
}

Plane gradientRed(const ImageNode& node, const PixelRect& region, const NodeReader&,
                  const Plane* destination) {
    const Plane out = ScratchPixels::output(region, destination);
    // The node computes its own red directly into out, so a given destination needs no further
    // copy.
    static_cast<const LinearGradientNode&>(node).red(region, out);
    return out;
}

}  // namespace

const RewriteRule storedSourceRule{
    .name = "stored source",
    .matches = isPixelBuffer,
    .red = storedRed,
    .rows = storedRows,
    .stored = storedPixels,
};

// Has no stored function, since a constant has no buffer whose bytes could be handed out.
const RewriteRule constantRule{
    .name = "constant",
    .matches = isConstant,
    .red = constantRed,
    .rows = constantRows,
};

// Offers the red only; with no rows function, this rule gives nothing to a consumer that streams
// rows.
const RewriteRule gradientRedRule{
    .name = "gradient red",
    .matches = isLinearGradient,
    .red = gradientRed,
};

}  // namespace tavorix
