#include "imaging/FilterNodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/Evaluator.h"
#include "imaging/TileSampling.h"

namespace tavorix {

namespace {

Rect grown(const Rect& r, double dx, double dy) {
    return r.isInfinite() ? r : r.insetBy(-dx, -dy);
}

class GaussianNode final : public ImageNode {
public:
    GaussianNode(Ptr input, double sigma)
        : ImageNode(grown(input->extent(), 3 * sigma, 3 * sigma), {input}),
          reach_(int(std::ceil(3 * sigma))) {
        weights_.resize(std::size_t(2 * reach_ + 1));
        double sum = 0;
        for (int k = -reach_; k <= reach_; ++k) {
            const double w = std::exp(-double(k) * k / (2 * sigma * sigma));
            weights_[std::size_t(k + reach_)] = float(w);
            sum += w;
        }
        for (float& w : weights_)
            w = float(w / sum);
    }

    Evaluation evaluation() const override { return Evaluation::whole; }
    PixelRect inputRegion(std::size_t, const PixelRect& region) const override {
        return region.outset(reach_, reach_);
    }

    Tile evaluate(const PixelRect& region, const Evaluator& evaluator,
                  const Tile* destination) const override {
        const Tile source = evaluator.input(*this, 0, region.outset(reach_, reach_));
        const Tile out = Evaluator::output(region, destination);
        const int rows = region.height + 2 * reach_;
        const std::size_t stride = std::size_t(region.width) * 4;
        std::vector<float> across(stride * std::size_t(rows));
        const int taps = 2 * reach_ + 1;
        const float* w = weights_.data();
        Evaluator::forEachRange(0, rows, 8, [&](int begin, int end) {
            for (int j = begin; j < end; ++j) {
                const float* s = source.at(region.x - reach_, region.y - reach_ + j);
                float* d = across.data() + stride * std::size_t(j);
                for (int i = 0; i < region.width; ++i, d += 4) {
                    float acc[4] = {0, 0, 0, 0};
                    const float* p = s + i * 4;
                    for (int k = 0; k < taps; ++k, p += 4) {
                        for (int c = 0; c < 4; ++c)
                            acc[c] += w[k] * p[c];
                    }
                    std::memcpy(d, acc, sizeof acc);
                }
            }
        });
        Evaluator::forEachRange(0, region.height, 8, [&](int begin, int end) {
            for (int j = begin; j < end; ++j) {
                float* d = out.row(region.y + j);
                std::memset(d, 0, sizeof(float) * stride);
                for (int k = 0; k < taps; ++k) {
                    const float* s = across.data() + stride * std::size_t(j + k);
                    for (std::size_t i = 0; i < stride; ++i)
                        d[i] += w[k] * s[i];
                }
            }
        });
        return out;
    }

private:
    const int reach_;
    std::vector<float> weights_;
};

class MorphologyMaximumNode final : public ImageNode {
public:
    MorphologyMaximumNode(Ptr input, double radius)
        : ImageNode(grown(input->extent(), radius, radius), {input}),
          reach_(int(std::floor(radius))) {
        for (int dy = -reach_; dy <= reach_; ++dy) {
            halfWidths_.push_back(
                int(std::floor(std::sqrt(std::max(0.0, radius * radius - double(dy) * dy)))));
        }
    }

    PixelRect inputRegion(std::size_t, const PixelRect& region) const override {
        return region.outset(reach_, reach_);
    }

    Tile evaluate(const PixelRect& region, const Evaluator& evaluator,
                  const Tile* destination) const override {
        const Tile source = evaluator.input(*this, 0, region.outset(reach_, reach_));
        const Tile out = Evaluator::output(region, destination);
        const int rows = region.height + 2 * reach_;
        // Horizontal maxima over each half-width in use, then the maximum down the disc.
        std::vector<const float*> across(std::size_t(reach_ + 1), nullptr);
        std::vector<Tile> tiles(std::size_t(reach_ + 1));
        for (int w : halfWidths_) {
            if (across[std::size_t(w)] != nullptr)
                continue;
            const Tile t = Evaluator::allocate({region.x, region.y - reach_, region.width, rows});
            for (int y = t.rect.y; y < t.rect.maxY(); ++y) {
                const float* s = source.at(region.x, y);
                float* d = t.row(y);
                for (int i = 0; i < region.width; ++i, d += 4) {
                    float m[4];
                    std::memcpy(m, s + (i - w) * 4, sizeof m);
                    for (int k = -w + 1; k <= w; ++k) {
                        const float* p = s + (i + k) * 4;
                        for (int c = 0; c < 4; ++c)
                            m[c] = std::max(m[c], p[c]);
                    }
                    std::memcpy(d, m, sizeof m);
                }
            }
            tiles[std::size_t(w)] = t;
            across[std::size_t(w)] = t.data;
        }
        for (int y = region.y; y < region.maxY(); ++y) {
            float* d = out.row(y);
            std::memcpy(d, tiles[std::size_t(halfWidths_[0])].row(y - reach_),
                        sizeof(float) * 4 * std::size_t(region.width));
            for (int dy = -reach_ + 1; dy <= reach_; ++dy) {
                const float* s =
                    tiles[std::size_t(halfWidths_[std::size_t(dy + reach_)])].row(y + dy);
                for (int i = 0; i < region.width * 4; ++i)
                    d[i] = std::max(d[i], s[i]);
            }
        }
        return out;
    }

private:
    const int reach_;
    std::vector<int> halfWidths_;  // per row offset −reach … reach
};

class MotionBlurNode final : public ImageNode {
public:
    MotionBlurNode(Ptr input, double radius, double angle)
        : ImageNode(grown(input->extent(), std::abs(radius * std::cos(angle)),
                          std::abs(radius * std::sin(angle))),
                    {input}),
          steps_(int(std::ceil(radius))),
          dx_(radius * std::cos(angle) / steps_),
          dy_(radius * std::sin(angle) / steps_) {}

    PixelRect inputRegion(std::size_t, const PixelRect& region) const override {
        return region.outset(int(std::ceil(std::abs(dx_) * steps_)) + 1,
                             int(std::ceil(std::abs(dy_) * steps_)) + 1);
    }

    Tile evaluate(const PixelRect& region, const Evaluator& evaluator,
                  const Tile* destination) const override {
        const Tile source = evaluator.input(*this, 0, inputRegion(0, region));
        const Tile out = Evaluator::output(region, destination);
        const float k = 1.0f / float(2 * steps_ + 1);
        for (int y = region.y; y < region.maxY(); ++y) {
            float* d = out.row(y);
            for (int x = region.x; x < region.maxX(); ++x, d += 4) {
                float acc[4] = {0, 0, 0, 0};
                for (int s = -steps_; s <= steps_; ++s) {
                    float v[4];
                    sampleBilinear(source, x + 0.5 + s * dx_, y + 0.5 + s * dy_, v);
                    for (int c = 0; c < 4; ++c)
                        acc[c] += v[c];
                }
                for (int c = 0; c < 4; ++c)
                    d[c] = acc[c] * k;
            }
        }
        return out;
    }

private:
    const int steps_;
    const double dx_, dy_;
};

}  // namespace

ImageNode::Ptr makeGaussianNode(ImageNode::Ptr input, double sigma) {
    return std::make_shared<GaussianNode>(std::move(input), sigma);
}

ImageNode::Ptr makeMorphologyMaximumNode(ImageNode::Ptr input, double radius) {
    return std::make_shared<MorphologyMaximumNode>(std::move(input), radius);
}

ImageNode::Ptr makeMotionBlurNode(ImageNode::Ptr input, double radius, double angle) {
    return std::make_shared<MotionBlurNode>(std::move(input), radius, std::move(angle));
}

}  // namespace tavorix
