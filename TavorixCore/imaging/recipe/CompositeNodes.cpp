/*
 * Combines one or two images pixel by pixel: blend modes, a dissolve, a colour matrix and a colour
 * clamp. Each node class here fixes its extent in the constructor and supplies combine, which
 * turns n RGBA pixels from its input rows into n results. PointwiseNode::evaluate drives combine
 * through PointwiseRows when a tile is wanted. The make functions at the end hide the classes
 * behind ImageNode::Ptr.
 */
#include "imaging/recipe/CompositeNodes.h"

#include <xmmintrin.h>

#include <memory>
#include <vector>

#include "imaging/kernels/RowKernels.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/memory/ScratchPixels.h"
#include "imaging/recipe/NodeReader.h"
#include "imaging/recipe/nodes/PointwiseNode.h"
#include "imaging/recipe/nodes/PointwiseRows.h"
#include "imaging/recipe/nodes/RedMaskBlendNode.h"

namespace tavorix {

namespace {

// The mask 0xFF picks lane 3 four times, which spreads the alpha over the whole vector.
inline __m128 alphaOf(__m128 v) {
    return _mm_shuffle_ps(v, v, 0xFF);
}

class BlendNode final : public PointwiseNode {
public:
    // The extent is the union because each mode leaves one image unchanged where the other is
    // transparent. In multiply, for instance, vb = 0 gives kb = 1 and the result is vs.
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
                // Computes s * b + s * (1 - alpha of b) + b * (1 - alpha of s) on premultiplied
                // values. Opaque 0.5 over opaque 0.4 has ks = kb = 0 and gives 0.2. In the alpha
                // lane the same formula reduces to as + ab - as * ab.
                for (int i = 0; i < n; ++i, s += 4, b += 4, d += 4) {
                    const __m128 vs = _mm_loadu_ps(s), vb = _mm_loadu_ps(b);
                    const __m128 ks = _mm_sub_ps(one, alphaOf(vs));
                    const __m128 kb = _mm_sub_ps(one, alphaOf(vb));
                    _mm_storeu_ps(
                        d, _mm_add_ps(_mm_mul_ps(vs, _mm_add_ps(vb, kb)), _mm_mul_ps(vb, ks)));
                }
                break;
            case BlendMode::addition:
                // The sums are not limited: 0.7 and 0.6 give 1.3, and alpha adds up in the same
                // way.
                for (int i = 0; i < n; ++i, s += 4, b += 4, d += 4)
                    _mm_storeu_ps(d, _mm_add_ps(_mm_loadu_ps(s), _mm_loadu_ps(b)));
                break;
            case BlendMode::screen:
                // s + b - s * b, in the alpha lane too: 0.5 and 0.5 give 0.75, and inputs from 0
                // to 1 stay in that range.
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

class DissolveNode final : public PointwiseNode {
public:
    // The pointers are copied, not moved, into the list: the extents are read in the same call,
    // where the order of evaluation is not fixed.
    DissolveNode(Ptr input, Ptr target, float t)
        : PointwiseNode(Operation::dissolve, input->extent().united(target->extent()),
                        {input, target}),
          t_(t) {}

    void combine(const float* const* in, int n, float* d) const override {
        const float* s = in[0];
        const float* t = in[1];
        // Runs over floats rather than pixels, since alpha mixes like the colours. t_ = 0 keeps
        // the input and 1 gives the target; 0.25 between 0.2 and 0.6 gives 0.3.
        for (int i = 0; i < n * 4; ++i)
            d[i] = s[i] + (t[i] - s[i]) * t_;
    }

private:
    const float t_;
};

class ColorMatrixNode final : public PointwiseNode {
public:
    // A positive alpha bias makes even transparent pixels visible, so the result has no bounds.
    // Otherwise the input's extent is kept.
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
    // Five columns of four floats, with the bias last at 16 to 19. columns_[4], for example, is
    // r.y: what green adds to the red result.
    const float columns_[20];
};

class ColorClampNode final : public PointwiseNode {
public:
    // A lower alpha bound above 0 lifts transparent pixels outside the input as well, so the
    // extent becomes infinite.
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

}  // namespace

// Shared by the pointwise nodes: the rows object fetches the inputs for this region, calls for the
// combination and writes the tile, into destination if one is given.
Tile PointwiseNode::evaluate(const PixelRect& region, const NodeReader& evaluator,
                             const Tile* destination) const {
    PointwiseRows rows(*this, region, evaluator);
    return rows.written(region, destination);
}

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
