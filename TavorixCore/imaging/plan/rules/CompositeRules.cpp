/*
 * Supplies the rules that run red-mask blends and other pointwise nodes row by row. For a red-mask
 * blend, a row source opens the input, background and mask as rows, then checks for each row
 * whether they offer stored bytes or a uniform colour and picks a fused kernel to suit. Rows that
 * fit no such case go through the node's own combine, so the fused cases are shortcuts on top of a
 * general path.
 */
#include "imaging/plan/rules/CompositeRules.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/kernels/RowKernels.h"
#include "imaging/kernels/RowSource.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/recipe/NodeReader.h"
#include "imaging/recipe/nodes/PointwiseNode.h"
#include "imaging/recipe/nodes/PointwiseRows.h"
#include "imaging/recipe/nodes/RedMaskBlendNode.h"

namespace tavorix {

namespace {

// Rows of a red-mask blend. A stored input over any background, and one colour over a stored
// background, run as one fused pass from the stored bytes (and, for the first, straight to
// BGRA, from the background's bytes too where it is stored); anything else reads the three rows
// and combines them.
class RedMaskBlendRows final : public RowSource {
public:
    // Input 0 is the picture, 1 the background and 2 the mask, which is read as a single channel.
    // The row buffer comes from the thread's scratch arena, so this object must not be used after
    // the enclosing Scope ends.
    RedMaskBlendRows(const RedMaskBlendNode& node, const PixelRect& region,
                     const NodeReader& evaluator)
        : RowSource(region, 4),
          node_(node),
          in_(evaluator.inputRows(node, 0, region, 4)),
          bg_(evaluator.inputRows(node, 1, region, 4)),
          mask_(evaluator.inputRows(node, 2, region, 1)),
          kernels_(RowKernels::best()),
          row_(ScratchArena::local().allocate(std::size_t(floats()))) {}

    // Each call overwrites the same buffer, so a returned row holds only until the next call.
    const float* row(int y) override {
        rowInto(y, row_);
        return row_;
    }

    void rowInto(int y, float* out) override {
        const int n = region().width;
        const float* m = mask_->row(y);
        // Stored bytes are asked for per row, so one source may take the fused path for some rows
        // and the general path for others.
        if (const std::uint8_t* s = in_->storedBgra(y)) {
            // Passing the background as two rows with their weights leaves the mixing to the
            // kernel, with no intermediate row built here.
            const Mix b = bg_->mix(y);
            kernels_.blendStoredOverMix(s, b.a, b.wa, b.b, b.wb, m, n, out);
            return;
        }
        if (const float* color = in_->uniformColor()) {
            if (const std::uint8_t* b = bg_->storedBgra(y)) {
                kernels_.blendColorOverStored(color, b, m, n, out);
                return;
            }
        }
        // The order must match the node's input indices, because combine receives the rows by
        // position.
        const float* rows[3] = {in_->row(y), bg_->row(y), m};
        node_.combine(rows, n, out);
    }

    void rowBoxSums(int y, int offset, int k, float w, int pixels, float* out) override {
        if (const float* color = in_->uniformColor()) {
            if (const std::uint8_t* b = bg_->storedBgra(y)) {
                const Mix m = mask_->mix(y);
                // The offset counts pixels: an offset of 3 skips 12 bytes of the four-byte
                // background but only 3 elements of the one-channel mask.
                kernels_.blendColorOverStoredBoxSums(color, b + std::ptrdiff_t(offset) * 4,
                                                     {m.a + offset, m.wa, m.b + offset, m.wb}, k, w,
                                                     pixels, out);
                return;
            }
        }
        RowSource::rowBoxSums(y, offset, k, w, pixels, out);
    }

    // Writes bytes directly only when the input row is stored; a uniform colour has no shortcut
    // here and takes the base class's route.
    void rowBgra(int y, std::uint8_t* out) override {
        if (const std::uint8_t* s = in_->storedBgra(y)) {
            if (const std::uint8_t* b = bg_->storedBgra(y))
                kernels_.blendStoredOverStoredToBgra(s, b, mask_->mix(y), region().width, out);
            else
                kernels_.blendStoredOverMixToBgra(s, bg_->mix(y), mask_->mix(y), region().width,
                                                  out);
            return;
        }
        RowSource::rowBgra(y, out);
    }

private:
    // Held by reference, so the node must outlive the row source.
    const RedMaskBlendNode& node_;
    const RowSource::Ptr in_, bg_, mask_;
    const RowKernels& kernels_;
    float* const row_;
};

// pointwiseRows casts to PointwiseNode without a check, so an operation may be listed here only if
// its nodes derive from that class.
bool isPointwise(const ImageNode& node) {
    switch (node.operation()) {
        case ImageNode::Operation::blend:
        case ImageNode::Operation::redMaskBlend:
        case ImageNode::Operation::dissolve:
        case ImageNode::Operation::colorMatrix:
        case ImageNode::Operation::colorClamp:
            return true;
        default:
            return false;
    }
}

RowSource::Ptr pointwiseRows(const ImageNode& node, const PixelRect& region, int channels,
                             const NodeReader& evaluator) {
    // Null tells the evaluator that these rows are not streamed, and it computes a tile instead.
    if (channels != 4)
        return nullptr;
    return std::make_unique<PointwiseRows>(static_cast<const PointwiseNode&>(node), region,
                                           evaluator);
}

bool isRedMaskBlend(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::redMaskBlend;
}

// Draws the tile from the same row source as the streamed form, so both share one set of kernel
// choices.
Tile redMaskBlendTile(const ImageNode& node, const PixelRect& region, const NodeReader& evaluator,
                      const Tile* destination) {
    RedMaskBlendRows rows(static_cast<const RedMaskBlendNode&>(node), region, evaluator);
    return rows.written(region, destination);
}

RowSource::Ptr redMaskBlendRows(const ImageNode& node, const PixelRect& region, int channels,
                                const NodeReader& evaluator) {
    if (channels != 4)
        return nullptr;
    return std::make_unique<RedMaskBlendRows>(static_cast<const RedMaskBlendNode&>(node), region,
                                              evaluator);
}

}  // namespace

// pointwiseRule matches red-mask blends as well and also has a rows form, so this rule must come
// earlier in a table for its fused rows to be used.
const RewriteRule redMaskBlendRule{
    .name = "red-mask blend over stored pictures",
    .matches = isRedMaskBlend,
    .tile = redMaskBlendTile,
    .rows = redMaskBlendRows,
};

const RewriteRule pointwiseRule{
    .name = "pointwise rows",
    .matches = isPointwise,
    .rows = pointwiseRows,
};

}  // namespace tavorix
