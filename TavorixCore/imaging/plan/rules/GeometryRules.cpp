/*
 * Answers requests for the pixels of axis-aligned transform, translate, crop and clamp nodes by
 * reading their input with changed coordinates. Each rule at the end joins a test of the node's
 * operation to the functions that make its red plane, its rows or its stored pixels. Those
 * functions work out which part of the input the region needs, ask the NodeReader or the RuleTable
 * for it, and relabel, copy or wrap what comes back. ShiftedRows and ClampedRows are such
 * wrappers: they own the input's row source and pull one row from it as each of theirs is asked
 * for.
 */
#include "imaging/plan/rules/GeometryRules.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "imaging/kernels/Resampling.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/memory/ScratchPixels.h"
#include "imaging/plan/RuleTable.h"
#include "imaging/recipe/NodeReader.h"
#include "imaging/recipe/nodes/ClampNode.h"
#include "imaging/recipe/nodes/CropNode.h"
#include "imaging/recipe/nodes/TransformNode.h"
#include "imaging/recipe/nodes/TranslateNode.h"

namespace tavorix {

namespace {

// The rows of a region moved up by dy.
class ShiftedRows final : public RowSource {
public:
    ShiftedRows(RowSource::Ptr input, const PixelRect& region, int channels, int dy)
        : RowSource(region, channels), input_(std::move(input)), dy_(dy) {}

    // Row y of the moved picture is row y - dy of the input: with dy = 5, row 12 comes from row 7.
    // The columns need no work here, because translatedRows asks for an input region already
    // shifted by -dx, so both rows begin at the same pixel.
    const float* row(int y) override { return input_->row(y - dy_); }
    // Each form of reading is forwarded to the input, so a shortcut the input has, such as
    // exposing its bytes or being one uniform colour, still works after the move.
    void rowInto(int y, float* out) override { input_->rowInto(y - dy_, out); }
    void rowBgra(int y, std::uint8_t* out) override { input_->rowBgra(y - dy_, out); }
    Mix mix(int y) override { return input_->mix(y - dy_); }
    void rowBoxSums(int y, int offset, int k, float w, int pixels, float* out) override {
        input_->rowBoxSums(y - dy_, offset, k, w, pixels, out);
    }
    const std::uint8_t* storedBgra(int y) override { return input_->storedBgra(y - dy_); }
    const float* uniformColor() const override { return input_->uniformColor(); }

private:
    const RowSource::Ptr input_;
    const int dy_;
};

// Rows of `inner` (over need, inside the repeated rectangle) continued outward with their edge
// pixels.
class ClampedRows final : public RowSource {
public:
    // need must hold at least one row and one column: clampY uses its last row as the upper bound,
    // and rowInto repeats its first and last pixels.
    ClampedRows(RowSource::Ptr inner, const PixelRect& need, const PixelRect& region, int channels)
        : RowSource(region, channels),
          inner_(std::move(inner)),
          need_(need),
          row_(ScratchArena::local().allocate(std::size_t(floats()))) {}

    const float* row(int y) override {
        // With the same columns in need and region nothing is repeated sideways, so the inner row
        // is handed on without a copy and only y is clamped.
        if (need_.x == region().x && need_.width == region().width)
            return inner_->row(clampY(y));
        rowInto(y, row_);
        return row_;
    }

    // The inner row goes straight to its place in out; the edge pixels are then repeated.
    void rowInto(int y, float* out) override {
        const std::size_t c = std::size_t(channels());
        const PixelRect& r = region();
        // Writes one pixel over and over from begin up to end. It does nothing when the two are
        // equal, which is the case on a side where no pixel is missing.
        const auto fill = [&](float* begin, float* end, const float* pixel) {
            for (float* d = begin; d < end; d += c)
                std::memcpy(d, pixel, sizeof(float) * c);
        };
        // With need at column 9 alone and a region of columns 20 to 29, need_.x < r.x holds: the
        // inner row has no place in out, so its first pixel fills the whole width.
        if (need_.x < r.x || need_.maxX() > r.maxX()) {
            // Beside the repeated rectangle: all one edge column.
            fill(out, out + r.width * c, inner_->row(clampY(y)));
            return;
        }
        // With four channels, a region of columns 0 to 9 and need of columns 3 to 6, first is out
        // + 12 and last is out + 24. The fills then write floats 0 to 11 and 28 to 39. They must
        // come after rowInto, because they take the edge pixels from out itself.
        float* first = out + std::size_t(need_.x - r.x) * c;
        float* last = first + std::size_t(need_.width - 1) * c;
        inner_->rowInto(clampY(y), first);
        fill(out, first, first);
        fill(last + c, out + r.width * c, last);
    }

private:
    // Rows beyond need repeat its nearest row: with need of rows 2 to 7, y = 9 reads row 7 and y =
    // 0 reads row 2.
    int clampY(int y) const { return std::clamp(y, need_.y, need_.maxY() - 1); }

    const RowSource::Ptr inner_;
    const PixelRect need_;
    // One row of the region in arena memory. row() returns it when it has to widen a row, and the
    // next such call overwrites it.
    float* const row_;
};

// The operation is tested first, because the cast is valid only for a transform node.
bool isAxisAlignedTransform(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::transform &&
           static_cast<const TransformNode&>(node).axisAligned();
}

// Whether node's rows are streamed straight from stored bytes (where they lie inside the buffer).
bool streamsStoredBytes(const ImageNode& node) {
    // Follows moves and cuts down their single input until another kind of node decides: a crop of
    // a translate of a buffer passes. A clamp ends in the default, since ClampedRows does not
    // expose stored bytes.
    switch (node.operation()) {
        case ImageNode::Operation::pixelBuffer:
            return true;
        case ImageNode::Operation::translate:
        case ImageNode::Operation::crop:
            return streamsStoredBytes(*node.inputs()[0]);
        default:
            return false;
    }
}

bool isAxisAlignedTransformOfStoredBytes(const ImageNode& node) {
    return isAxisAlignedTransform(node) && streamsStoredBytes(*node.inputs()[0]);
}

// Uses the inverse map, from output to input positions. Being axis-aligned, it is fully given by a
// scale and an offset for each axis: a and tx for x, d and ty for y.
Plane resampledRed(const ImageNode& node, const PixelRect& region, const NodeReader& evaluator,
                   const Plane* destination) {
    const Plane source = evaluator.inputRed(node, 0, node.inputRegion(0, region));
    const Plane out = ScratchPixels::output(region, destination);
    const AffineTransform& m = static_cast<const TransformNode&>(node).inverse();
    resampleSeparable(source, out, m.a, m.tx, m.d, m.ty);
    return out;
}

// Shared by both resampling rules, which differ only in fromBytes. The input's rows are passed as
// a function, so that resampledRows decides when to open them.
RowSource::Ptr resampled(const ImageNode& node, const PixelRect& region, int channels,
                         const NodeReader& evaluator, bool fromBytes) {
    const ImageNode& input = *node.inputs()[0];
    const AffineTransform& m = static_cast<const TransformNode&>(node).inverse();
    // Cut to the pixels that the input's extent touches, so that a region reaching past the
    // picture does not ask for rows or columns beyond it.
    const PixelRect source =
        node.inputRegion(0, region).intersected(PixelRect::covering(input.extent()));
    return resampledRows([&] { return evaluator.rows(input, source, channels); },
                         evaluator.scratch(), &node, source, region, channels, m.a, m.tx, m.d, m.ty,
                         fromBytes);
}

RowSource::Ptr resampledFromFloats(const ImageNode& node, const PixelRect& region, int channels,
                                   const NodeReader& evaluator) {
    return resampled(node, region, channels, evaluator, false);
}

RowSource::Ptr resampledFromBytes(const ImageNode& node, const PixelRect& region, int channels,
                                  const NodeReader& evaluator) {
    return resampled(node, region, channels, evaluator, true);
}

const TranslateNode& translateOf(const ImageNode& node) {
    return static_cast<const TranslateNode&>(node);
}

bool isTranslate(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::translate;
}

// Reads the region moved back and then renames its coordinates: with dx = 10, column 30 of the
// result is column 20 of the input. The samples are copied only when the caller has named a
// destination they must end up in.
Plane translatedRed(const ImageNode& node, const PixelRect& region, const NodeReader& evaluator,
                    const Plane* destination) {
    const TranslateNode& t = translateOf(node);
    const Plane source =
        evaluator.inputRed(node, 0, region.shifted(-t.dx(), -t.dy())).relabelled(t.dx(), t.dy());
    if (destination == nullptr)
        return source;
    destination->copyFrom(source);
    return *destination;
}

RowSource::Ptr translatedRows(const ImageNode& node, const PixelRect& region, int channels,
                              const NodeReader& evaluator) {
    const TranslateNode& t = translateOf(node);
    return std::make_unique<ShiftedRows>(
        evaluator.inputRows(node, 0, region.shifted(-t.dx(), -t.dy()), channels), region, channels,
        t.dy());
}

// Only the region is moved, not the bytes. Asking through the table lets a chain of moves and cuts
// reach the buffer, so out describes the pixels in the buffer's own coordinates. A refusal further
// down is returned as it is.
bool translatedStored(const ImageNode& node, const PixelRect& region, const RuleTable& rules,
                      StoredPixels& out) {
    const TranslateNode& t = translateOf(node);
    return rules.storedPixels(*node.inputs()[0], region.shifted(-t.dx(), -t.dy()), out);
}

bool isCrop(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::crop;
}

const PixelRect& keptOf(const ImageNode& node) {
    return static_cast<const CropNode&>(node).kept();
}

Plane croppedRed(const ImageNode& node, const PixelRect& region, const NodeReader& evaluator,
                 const Plane* destination) {
    const PixelRect& kept = keptOf(node);
    // Nothing of the region is cut away here, so the input's red is the result.
    if (kept.contains(region)) {
        const Plane source = evaluator.inputRed(node, 0, region);
        if (destination == nullptr)
            return source;
        destination->copyFrom(source);
        return *destination;
    }
    const Plane out = ScratchPixels::output(region, destination);
    // Cleared first, because the copy below covers only the kept part and the rest must read 0. If
    // the two rectangles do not meet, the input is not read at all.
    out.clear();
    const PixelRect inner = region.intersected(kept);
    if (!inner.isEmpty())
        out.copyFrom(evaluator.inputRed(node, 0, inner));
    return out;
}

RowSource::Ptr croppedRows(const ImageNode& node, const PixelRect& region, int channels,
                           const NodeReader& evaluator) {
    // The input's rows are passed on unchanged, with nothing to blank the columns outside the kept
    // rectangle, so a region that crosses its edge gets null.
    if (!keptOf(node).contains(region))
        return nullptr;
    return evaluator.inputRows(node, 0, region, channels);
}

bool croppedStored(const ImageNode& node, const PixelRect& region, const RuleTable& rules,
                   StoredPixels& out) {
    // A region crossing the kept edge is refused before the input is asked, so out then stays
    // untouched.
    return keptOf(node).contains(region) && rules.storedPixels(*node.inputs()[0], region, out);
}

bool isClamp(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::clamp;
}

Plane clampedRed(const ImageNode& node, const PixelRect& region, const NodeReader& evaluator,
                 const Plane* destination) {
    const ClampNode& clamp = static_cast<const ClampNode&>(node);
    const PixelRect need = node.inputRegion(0, region);
    const Plane source = evaluator.inputRed(node, 0, need);
    // Equal rectangles mean that no pixel is repeated, so the source can be returned without a
    // copy.
    if (need == region && destination == nullptr)
        return source;
    const Plane out = ScratchPixels::output(region, destination);
    for (int y = region.y; y < region.maxY(); ++y) {
        // Both coordinates are clamped in picture space. Subtracting need.x then gives the index
        // in the source row: if need starts at column 4 and x clamps to 6, the index is 2.
        const float* s = source.row(clamp.clampY(y));
        float* d = out.row(y);
        for (int x = region.x; x < region.maxX(); ++x)
            d[x - region.x] = s[clamp.clampX(x) - need.x];
    }
    return out;
}

RowSource::Ptr clampedRows(const ImageNode& node, const PixelRect& region, int channels,
                           const NodeReader& evaluator) {
    const PixelRect need = node.inputRegion(0, region);
    return std::make_unique<ClampedRows>(evaluator.inputRows(node, 0, need, channels), need, region,
                                         channels);
}

}  // namespace

// Matches a subset of the nodes that resampleRule matches. The red is made in the same way, and
// only the rows differ.
const RewriteRule storedResampleRule{
    .name = "stored resample",
    .matches = isAxisAlignedTransformOfStoredBytes,
    .red = resampledRed,
    .rows = resampledFromBytes,
};

const RewriteRule resampleRule{
    .name = "resample",
    .matches = isAxisAlignedTransform,
    .red = resampledRed,
    .rows = resampledFromFloats,
};

const RewriteRule translateRule{
    .name = "translate",
    .matches = isTranslate,
    .red = translatedRed,
    .rows = translatedRows,
    .stored = translatedStored,
};

const RewriteRule cropRule{
    .name = "crop",
    .matches = isCrop,
    .red = croppedRed,
    .rows = croppedRows,
    .stored = croppedStored,
};

// Has no stored function, because the repeated edge pixels do not exist as bytes in a buffer.
const RewriteRule clampRule{
    .name = "clamp",
    .matches = isClamp,
    .red = clampedRed,
    .rows = clampedRows,
};

}  // namespace tavorix
