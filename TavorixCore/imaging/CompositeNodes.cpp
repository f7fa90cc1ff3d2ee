#include "imaging/CompositeNodes.h"

#include <xmmintrin.h>

#include <algorithm>

#include "imaging/Evaluator.h"
#include "imaging/RowKernels.h"
#include "imaging/RowReader.h"

namespace tavorix {

namespace {

PixelRect pixelsOf(const ImageNode& node) {
    return PixelRect::covering(node.extent());
}

inline __m128 alphaOf(__m128 v) {
    return _mm_shuffle_ps(v, v, 0xFF);
}

// A node computed pixel by pixel from its inputs at the same pixel.
class PointwiseNode : public ImageNode {
public:
    PointwiseNode(Rect extent, std::vector<Ptr> inputs) : ImageNode(extent, std::move(inputs)) {}

    PixelRect inputRegion(std::size_t index, const PixelRect& region) const override {
        return region.intersected(pixelsOf(*inputs()[index]));
    }
};

class BlendNode final : public PointwiseNode {
public:
    BlendNode(BlendMode mode, Ptr input, Ptr background)
        : PointwiseNode(input->extent().united(background->extent()), {input, background}),
          mode_(mode) {}

    Tile evaluate(const PixelRect& region, const Evaluator& evaluator,
                  const Tile* destination) const override {
        const RowReader in(evaluator, *inputs()[0], region);
        const RowReader bg(evaluator, *inputs()[1], region);
        const Tile out = Evaluator::output(region, destination);
        const int n = region.width;
        for (int y = region.y; y < region.maxY(); ++y) {
            const float* s = in.row(y);
            const float* b = bg.row(y);
            float* d = out.row(y);
            const __m128 one = _mm_set1_ps(1);
            switch (mode_) {
                case BlendMode::sourceOver:
                    for (int i = 0; i < n; ++i, s += 4, b += 4, d += 4) {
                        const __m128 vs = _mm_loadu_ps(s);
                        const __m128 k = _mm_sub_ps(one, alphaOf(vs));
                        _mm_storeu_ps(d, _mm_add_ps(vs, _mm_mul_ps(_mm_loadu_ps(b), k)));
                    }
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
                    for (int i = 0; i < n; ++i, s += 4, b += 4, d += 4) {
                        _mm_storeu_ps(d, _mm_add_ps(_mm_loadu_ps(s), _mm_loadu_ps(b)));
                    }
                    break;
                case BlendMode::screen:
                    for (int i = 0; i < n; ++i, s += 4, b += 4, d += 4) {
                        const __m128 vs = _mm_loadu_ps(s), vb = _mm_loadu_ps(b);
                        _mm_storeu_ps(d, _mm_sub_ps(_mm_add_ps(vs, vb), _mm_mul_ps(vs, vb)));
                    }
                    break;
            }
        }
        return out;
    }

private:
    const BlendMode mode_;
};

class RedMaskBlendNode final : public PointwiseNode {
public:
    RedMaskBlendNode(Ptr input, Ptr background, Ptr mask)
        : PointwiseNode(input->extent().united(background->extent()), {input, background, mask}) {}

    Tile evaluate(const PixelRect& region, const Evaluator& evaluator,
                  const Tile* destination) const override {
        const RowReader in(evaluator, *inputs()[0], region);
        const RowReader bg(evaluator, *inputs()[1], region);
        const Plane mask = evaluator.inputRed(*this, 2, region);
        const Tile out = Evaluator::output(region, destination);
        const RowKernels& kernels = RowKernels::best();
        for (int y = region.y; y < region.maxY(); ++y) {
            kernels.redMaskBlend(in.row(y), bg.row(y), mask.row(y), region.width, out.row(y));
        }
        return out;
    }
};

class DissolveNode final : public PointwiseNode {
public:
    DissolveNode(Ptr input, Ptr target, float t)
        : PointwiseNode(input->extent().united(target->extent()), {input, target}), t_(t) {}

    Tile evaluate(const PixelRect& region, const Evaluator& evaluator,
                  const Tile* destination) const override {
        const RowReader in(evaluator, *inputs()[0], region);
        const RowReader target(evaluator, *inputs()[1], region);
        const Tile out = Evaluator::output(region, destination);
        for (int y = region.y; y < region.maxY(); ++y) {
            const float* s = in.row(y);
            const float* t = target.row(y);
            float* d = out.row(y);
            for (int i = 0; i < region.width * 4; ++i)
                d[i] = s[i] + (t[i] - s[i]) * t_;
        }
        return out;
    }

private:
    const float t_;
};

// Un-premultiplied colour of a premultiplied pixel, its alpha kept (transparent gives zero).
inline __m128 unpremultiplied(__m128 v) {
    const __m128 alpha = alphaOf(v);
    const __m128 positive = _mm_cmpgt_ps(alpha, _mm_setzero_ps());
    const __m128 inverse = _mm_and_ps(positive, _mm_div_ps(_mm_set1_ps(1), alpha));
    const __m128 colour = _mm_mul_ps(v, inverse);
    const __m128 alphaLane = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    return _mm_or_ps(_mm_andnot_ps(alphaLane, colour), _mm_and_ps(alphaLane, v));
}

// Premultiplied by its own alpha clamped to 0…1 (which it keeps).
inline __m128 premultiplied(__m128 v) {
    const __m128 alpha = _mm_min_ps(_mm_max_ps(alphaOf(v), _mm_setzero_ps()), _mm_set1_ps(1));
    const __m128 alphaLane = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    return _mm_or_ps(_mm_andnot_ps(alphaLane, _mm_mul_ps(v, alpha)), _mm_and_ps(alphaLane, alpha));
}

class ColorMatrixNode final : public PointwiseNode {
public:
    ColorMatrixNode(Ptr input, Vec4 r, Vec4 g, Vec4 b, Vec4 a, Vec4 bias)
        : PointwiseNode(bias.w > 0 ? Rect::infinite() : input->extent(), {input}),
          rows_{r, g, b, a},
          bias_(bias) {}

    Tile evaluate(const PixelRect& region, const Evaluator& evaluator,
                  const Tile* destination) const override {
        const Tile in = evaluator.input(*this, 0, region);
        const Tile out = Evaluator::output(region, destination);
        // Columns of the matrix: what each un-premultiplied channel adds to (R, G, B, A).
        const __m128 r = _mm_setr_ps(rows_[0].x, rows_[1].x, rows_[2].x, rows_[3].x);
        const __m128 g = _mm_setr_ps(rows_[0].y, rows_[1].y, rows_[2].y, rows_[3].y);
        const __m128 b = _mm_setr_ps(rows_[0].z, rows_[1].z, rows_[2].z, rows_[3].z);
        const __m128 a = _mm_setr_ps(rows_[0].w, rows_[1].w, rows_[2].w, rows_[3].w);
        const __m128 bias = _mm_setr_ps(bias_.x, bias_.y, bias_.z, bias_.w);
        for (int y = region.y; y < region.maxY(); ++y) {
            const float* s = in.row(y);
            float* d = out.row(y);
            for (int i = 0; i < region.width; ++i, s += 4, d += 4) {
                const __m128 c = unpremultiplied(_mm_loadu_ps(s));
                __m128 o = _mm_add_ps(bias, _mm_mul_ps(r, _mm_shuffle_ps(c, c, 0x00)));
                o = _mm_add_ps(o, _mm_mul_ps(g, _mm_shuffle_ps(c, c, 0x55)));
                o = _mm_add_ps(o, _mm_mul_ps(b, _mm_shuffle_ps(c, c, 0xAA)));
                o = _mm_add_ps(o, _mm_mul_ps(a, _mm_shuffle_ps(c, c, 0xFF)));
                _mm_storeu_ps(d, premultiplied(o));
            }
        }
        return out;
    }

private:
    const Vec4 rows_[4];
    const Vec4 bias_;
};

class ColorClampNode final : public PointwiseNode {
public:
    ColorClampNode(Ptr input, Vec4 min, Vec4 max)
        : PointwiseNode(min.w > 0 ? Rect::infinite() : input->extent(), {input}),
          min_{min.x, min.y, min.z, min.w},
          max_{max.x, max.y, max.z, max.w} {}

    Tile evaluate(const PixelRect& region, const Evaluator& evaluator,
                  const Tile* destination) const override {
        const Tile in = evaluator.input(*this, 0, region);
        const Tile out = Evaluator::output(region, destination);
        const __m128 low = _mm_loadu_ps(min_), high = _mm_loadu_ps(max_);
        const __m128 alphaLane = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
        for (int y = region.y; y < region.maxY(); ++y) {
            const float* s = in.row(y);
            float* d = out.row(y);
            for (int i = 0; i < region.width; ++i, s += 4, d += 4) {
                const __m128 c =
                    _mm_min_ps(_mm_max_ps(unpremultiplied(_mm_loadu_ps(s)), low), high);
                const __m128 scaled = _mm_mul_ps(c, alphaOf(c));
                _mm_storeu_ps(
                    d, _mm_or_ps(_mm_andnot_ps(alphaLane, scaled), _mm_and_ps(alphaLane, c)));
            }
        }
        return out;
    }

private:
    const float min_[4];
    const float max_[4];
};

}  // namespace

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
