#include "imaging/recipe/CompositeNodes.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/kernels/RowKernels.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/memory/ScratchPixels.h"
#include "imaging/recipe/NodeReader.h"

namespace tavorix {

namespace {

PixelRect pixelsOf(const ImageNode& node) {
    return PixelRect::covering(node.extent());
}

inline __m128 alphaOf(__m128 v) {
    return _mm_shuffle_ps(v, v, 0xFF);
}

// A node computed pixel by pixel from its inputs at the same pixel, one row at a time: as a
// tile, or (by its rule) as rows streamed into its consumer.
class PointwiseNode : public ImageNode {
public:
    PointwiseNode(Operation operation, Rect extent, std::vector<Ptr> inputs)
        : ImageNode(operation, extent, std::move(inputs)) {}

    PixelRect inputRegion(std::size_t index, const PixelRect& region) const override {
        return region.intersected(pixelsOf(*inputs()[index]));
    }

    // Floats a pixel that combine reads of input `index`: 4, or 1 for a mask's red.
    virtual int inputChannels(std::size_t index) const {
        (void)index;
        return 4;
    }
    // One row of `pixels` pixels from the inputs' rows at the same place.
    virtual void combine(const float* const* in, int pixels, float* out) const = 0;

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override;
};

class PointwiseRows final : public RowSource {
public:
    PointwiseRows(const PointwiseNode& node, const PixelRect& region, const NodeReader& evaluator)
        : RowSource(region, 4), node_(node) {
        const std::size_t n = node.inputs().size();
        for (std::size_t i = 0; i < n; ++i) {
            inputs_.push_back(evaluator.inputRows(node, i, region, node.inputChannels(i)));
        }
        rows_.resize(n);
        row_ = ScratchArena::local().allocate(std::size_t(floats()));
    }

    const float* row(int y) override {
        rowInto(y, row_);
        return row_;
    }

    void rowInto(int y, float* out) override {
        for (std::size_t i = 0; i < inputs_.size(); ++i)
            rows_[i] = inputs_[i]->row(y);
        node_.combine(rows_.data(), region().width, out);
    }

private:
    const PointwiseNode& node_;
    std::vector<RowSource::Ptr> inputs_;
    std::vector<const float*> rows_;
    float* row_ = nullptr;
};

// The rows of a region written into a tile.
Tile tileOf(RowSource& rows, const PixelRect& region, const Tile* destination) {
    const Tile out = ScratchPixels::output(region, destination);
    for (int y = region.y; y < region.maxY(); ++y)
        rows.rowInto(y, out.row(y));
    return out;
}

Tile PointwiseNode::evaluate(const PixelRect& region, const NodeReader& evaluator,
                             const Tile* destination) const {
    PointwiseRows rows(*this, region, evaluator);
    return tileOf(rows, region, destination);
}

class BlendNode final : public PointwiseNode {
public:
    BlendNode(BlendMode mode, Ptr input, Ptr background)
        : PointwiseNode(Operation::blend, input->extent().united(background->extent()),
                        {input, background}),
          mode_(mode) {}

    void combine(const float* const* in, int n, float* d) const override {
        const float* s = in[0];
        const float* b = in[1];
        const __m128 one = _mm_set1_ps(1);
        switch (mode_) {
            case BlendMode::sourceOver:
                RowKernels::best().sourceOver(s, b, n, d);
                break;
            case BlendMode::multiply:
                for (int i = 0; i < n; ++i, s += 4, b += 4, d += 4) {
                    const __m128 vs = _mm_loadu_ps(s), vb = _mm_loadu_ps(b);
                    const __m128 ks = _mm_sub_ps(one, alphaOf(vs));
                    const __m128 kb = _mm_sub_ps(one, alphaOf(vb));
                    _mm_storeu_ps(
                        d, _mm_add_ps(_mm_mul_ps(vs, _mm_add_ps(vb, kb)), _mm_mul_ps(vb, ks)));
                }
                break;
            case BlendMode::addition:
                for (int i = 0; i < n; ++i, s += 4, b += 4, d += 4)
                    _mm_storeu_ps(d, _mm_add_ps(_mm_loadu_ps(s), _mm_loadu_ps(b)));
                break;
            case BlendMode::screen:
                for (int i = 0; i < n; ++i, s += 4, b += 4, d += 4) {
                    const __m128 vs = _mm_loadu_ps(s), vb = _mm_loadu_ps(b);
                    _mm_storeu_ps(d, _mm_sub_ps(_mm_add_ps(vs, vb), _mm_mul_ps(vs, vb)));
                }
                break;
        }
    }

private:
    const BlendMode mode_;
};

class RedMaskBlendNode final : public PointwiseNode {
public:
    RedMaskBlendNode(Ptr input, Ptr background, Ptr mask)
        : PointwiseNode(Operation::redMaskBlend, input->extent().united(background->extent()),
                        {input, background, mask}) {}

    int inputChannels(std::size_t index) const override { return index == 2 ? 1 : 4; }

    void combine(const float* const* in, int n, float* out) const override {
        RowKernels::best().redMaskBlend(in[0], in[1], in[2], n, out);
    }
};

// Rows of a red-mask blend. A stored input over any background, and one colour over a stored
// background, run as one fused pass from the stored bytes (and, for the first, straight to
// BGRA, from the background's bytes too where it is stored); anything else reads the three rows
// and combines them.
class RedMaskBlendRows final : public RowSource {
public:
    RedMaskBlendRows(const RedMaskBlendNode& node, const PixelRect& region,
                     const NodeReader& evaluator)
        : RowSource(region, 4),
          node_(node),
          in_(evaluator.inputRows(node, 0, region, 4)),
          bg_(evaluator.inputRows(node, 1, region, 4)),
          mask_(evaluator.inputRows(node, 2, region, 1)),
          kernels_(RowKernels::best()),
          row_(ScratchArena::local().allocate(std::size_t(floats()))) {}

    const float* row(int y) override {
        rowInto(y, row_);
        return row_;
    }

    void rowInto(int y, float* out) override {
        const int n = region().width;
        const float* m = mask_->row(y);
        if (const std::uint8_t* s = in_->storedBgra(y)) {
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
        const float* rows[3] = {in_->row(y), bg_->row(y), m};
        node_.combine(rows, n, out);
    }

    void rowBoxSums(int y, int offset, int k, float w, int pixels, float* out) override {
        if (const float* color = in_->uniformColor()) {
            if (const std::uint8_t* b = bg_->storedBgra(y)) {
                const Mix m = mask_->mix(y);
                kernels_.blendColorOverStoredBoxSums(color, b + std::ptrdiff_t(offset) * 4,
                                                     {m.a + offset, m.wa, m.b + offset, m.wb}, k, w,
                                                     pixels, out);
                return;
            }
        }
        RowSource::rowBoxSums(y, offset, k, w, pixels, out);
    }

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
    const RedMaskBlendNode& node_;
    const RowSource::Ptr in_, bg_, mask_;
    const RowKernels& kernels_;
    float* const row_;
};

class DissolveNode final : public PointwiseNode {
public:
    DissolveNode(Ptr input, Ptr target, float t)
        : PointwiseNode(Operation::dissolve, input->extent().united(target->extent()),
                        {input, target}),
          t_(t) {}

    void combine(const float* const* in, int n, float* d) const override {
        const float* s = in[0];
        const float* t = in[1];
        for (int i = 0; i < n * 4; ++i)
            d[i] = s[i] + (t[i] - s[i]) * t_;
    }

private:
    const float t_;
};

class ColorMatrixNode final : public PointwiseNode {
public:
    ColorMatrixNode(Ptr input, Vec4 r, Vec4 g, Vec4 b, Vec4 a, Vec4 bias)
        : PointwiseNode(Operation::colorMatrix, bias.w > 0 ? Rect::infinite() : input->extent(),
                        {input}),
          // Columns of the matrix: what each un-premultiplied channel adds to (R, G, B, A).
          columns_{r.x, g.x, b.x, a.x, r.y, g.y, b.y,    a.y,    r.z,    g.z,
                   b.z, a.z, r.w, g.w, b.w, a.w, bias.x, bias.y, bias.z, bias.w} {}

    void combine(const float* const* in, int n, float* d) const override {
        RowKernels::best().colorMatrix(in[0], columns_, n, d);
    }

private:
    const float columns_[20];
};

class ColorClampNode final : public PointwiseNode {
public:
    ColorClampNode(Ptr input, Vec4 min, Vec4 max)
        : PointwiseNode(Operation::colorClamp, min.w > 0 ? Rect::infinite() : input->extent(),
                        {input}),
          min_{min.x, min.y, min.z, min.w},
          max_{max.x, max.y, max.z, max.w} {}

    void combine(const float* const* in, int n, float* d) const override {
        RowKernels::best().colorClamp(in[0], min_, max_, n, d);
    }

private:
    const float min_[4];
    const float max_[4];
};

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
    if (channels != 4)
        return nullptr;
    return std::make_unique<PointwiseRows>(static_cast<const PointwiseNode&>(node), region,
                                           evaluator);
}

bool isRedMaskBlend(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::redMaskBlend;
}

Tile redMaskBlendTile(const ImageNode& node, const PixelRect& region, const NodeReader& evaluator,
                      const Tile* destination) {
    RedMaskBlendRows rows(static_cast<const RedMaskBlendNode&>(node), region, evaluator);
    return tileOf(rows, region, destination);
}

RowSource::Ptr redMaskBlendRows(const ImageNode& node, const PixelRect& region, int channels,
                                const NodeReader& evaluator) {
    if (channels != 4)
        return nullptr;
    return std::make_unique<RedMaskBlendRows>(static_cast<const RedMaskBlendNode&>(node), region,
                                              evaluator);
}

}  // namespace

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

ImageNode::Ptr makeBlendNode(BlendMode mode, ImageNode::Ptr input, ImageNode::Ptr background) {
    return std::make_shared<BlendNode>(mode, std::move(input), std::move(background));
}

ImageNode::Ptr makeRedMaskBlendNode(ImageNode::Ptr input, ImageNode::Ptr background,
                                    ImageNode::Ptr mask) {
    return std::make_shared<RedMaskBlendNode>(std::move(input), std::move(background),
                                              std::move(mask));
}

ImageNode::Ptr makeDissolveNode(ImageNode::Ptr input, ImageNode::Ptr target, float t) {
    return std::make_shared<DissolveNode>(std::move(input), std::move(target), t);
}

ImageNode::Ptr makeColorMatrixNode(ImageNode::Ptr input, Vec4 r, Vec4 g, Vec4 b, Vec4 a,
                                   Vec4 bias) {
    return std::make_shared<ColorMatrixNode>(std::move(input), r, g, b, a, bias);
}

ImageNode::Ptr makeColorClampNode(ImageNode::Ptr input, Vec4 min, Vec4 max) {
    return std::make_shared<ColorClampNode>(std::move(input), min, max);
}

}  // namespace tavorix
