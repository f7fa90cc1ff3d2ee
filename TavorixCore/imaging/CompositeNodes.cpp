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
            switch (mode_) {
                case BlendMode::sourceOver:
                    for (int i = 0; i < n; ++i, s += 4, b += 4, d += 4) {
                        const float k = 1 - s[3];
                        for (int c = 0; c < 4; ++c)
                            d[c] = s[c] + b[c] * k;
                    }
                    break;
                case BlendMode::multiply:
                    for (int i = 0; i < n; ++i, s += 4, b += 4, d += 4) {
                        const float ks = 1 - s[3], kb = 1 - b[3];
                        for (int c = 0; c < 4; ++c)
                            d[c] = s[c] * b[c] + s[c] * kb + b[c] * ks;
                    }
                    break;
                case BlendMode::addition:
                    for (int i = 0; i < n * 4; ++i)
                        d[i] = s[i] + b[i];
                    break;
                case BlendMode::screen:
                    for (int i = 0; i < n * 4; ++i)
                        d[i] = s[i] + b[i] - s[i] * b[i];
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

// Un-premultiplied colour of a premultiplied pixel (transparent gives all zero).
inline void unpremultiplied(const float* p, float* out) {
    if (p[3] > 0) {
        const float k = 1 / p[3];
        out[0] = p[0] * k;
        out[1] = p[1] * k;
        out[2] = p[2] * k;
        out[3] = p[3];
    } else {
        out[0] = out[1] = out[2] = out[3] = 0;
    }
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
        const float bias[4] = {bias_.x, bias_.y, bias_.z, bias_.w};
        for (int y = region.y; y < region.maxY(); ++y) {
            const float* s = in.row(y);
            float* d = out.row(y);
            for (int i = 0; i < region.width; ++i, s += 4, d += 4) {
                float c[4];
                unpremultiplied(s, c);
                float o[4];
                for (int k = 0; k < 4; ++k) {
                    const Vec4& v = rows_[k];
                    o[k] = v.x * c[0] + v.y * c[1] + v.z * c[2] + v.w * c[3] + bias[k];
                }
                const float alpha = std::clamp(o[3], 0.0f, 1.0f);
                d[0] = o[0] * alpha;
                d[1] = o[1] * alpha;
                d[2] = o[2] * alpha;
                d[3] = alpha;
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
        for (int y = region.y; y < region.maxY(); ++y) {
            const float* s = in.row(y);
            float* d = out.row(y);
            for (int i = 0; i < region.width; ++i, s += 4, d += 4) {
                float c[4];
                unpremultiplied(s, c);
                for (int k = 0; k < 4; ++k)
                    c[k] = std::min(std::max(c[k], min_[k]), max_[k]);
                d[0] = c[0] * c[3];
                d[1] = c[1] * c[3];
                d[2] = c[2] * c[3];
                d[3] = c[3];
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
