#include "imaging/recipe/GeometryNodes.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/kernels/Resampling.h"
#include "imaging/kernels/RowKernels.h"
#include "imaging/kernels/TileSampling.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/memory/ScratchPixels.h"
#include "imaging/plan/RuleTable.h"
#include "imaging/recipe/NodeReader.h"

namespace tavorix {

namespace {

PixelRect pixelsOf(const ImageNode& node) {
    return PixelRect::covering(node.extent());
}

// A node that only moves or cuts its input's pixels: as costly as its input.
ImageNode::Facts asCostlyAs(const ImageNode& input) {
    ImageNode::Facts facts;
    facts.cost = input.cost();
    return facts;
}

// A tiled node that samples its inputs anywhere.
ImageNode::Facts wholeInputs() {
    ImageNode::Facts facts;
    facts.needsWholeInputs = true;
    return facts;
}

class TransformNode final : public ImageNode {
public:
    TransformNode(Ptr input, const AffineTransform& transform)
        : ImageNode(
              Operation::transform,
              input->extent().isInfinite() ? Rect::infinite() : transform.apply(input->extent()),
              {input}, factsOf(*input, transform.inverted())),
          inverse_(transform.inverted()) {}

    PixelRect inputRegion(std::size_t, const PixelRect& region) const override {
        const PixelRect reach = PixelRect::covering(inverse_.apply(region.rect())).outset(1, 1);
        const ImageNode& input = *inputs()[0];
        if (input.extent().isInfinite())
            return reach;
        return reach.intersected(pixelsOf(input).outset(1, 1));
    }

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override {
        const Tile source = evaluator.input(*this, 0, inputRegion(0, region));
        const Tile out = ScratchPixels::output(region, destination);
        const AffineTransform& m = inverse_;
        if (axisAligned()) {
            resampleSeparable(source, out, m.a, m.tx, m.d, m.ty);
            return out;
        }
        for (int y = region.y; y < region.maxY(); ++y) {
            float* d = out.row(y);
            const double cy = y + 0.5;
            for (int x = region.x; x < region.maxX(); ++x, d += 4) {
                const double cx = x + 0.5;
                sampleBilinear(source, m.a * cx + m.c * cy + m.tx, m.b * cx + m.d * cy + m.ty, d);
            }
        }
        return out;
    }

    // The map from output to input points.
    const AffineTransform& inverse() const { return inverse_; }
    bool axisAligned() const { return inverse_.b == 0 && inverse_.c == 0; }

private:
    // As costly as its input; an enlarging map reads its input's pixels again and again.
    static Facts factsOf(const ImageNode& input, const AffineTransform& m) {
        Facts facts;
        facts.cost = input.cost();
        facts.rereadsInputs = std::hypot(m.a, m.b) < 1 || std::hypot(m.c, m.d) < 1;
        return facts;
    }

    const AffineTransform inverse_;
};

// The rows of a region moved up by dy.
class ShiftedRows final : public RowSource {
public:
    ShiftedRows(RowSource::Ptr input, const PixelRect& region, int channels, int dy)
        : RowSource(region, channels), input_(std::move(input)), dy_(dy) {}

    const float* row(int y) override { return input_->row(y - dy_); }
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

class TranslateNode final : public ImageNode {
public:
    TranslateNode(Ptr input, int dx, int dy)
        : ImageNode(Operation::translate,
                    input->extent().isInfinite()
                        ? Rect::infinite()
                        : AffineTransform::translation(dx, dy).apply(input->extent()),
                    {input}, asCostlyAs(*input)),
          dx_(dx),
          dy_(dy) {}

    PixelRect inputRegion(std::size_t, const PixelRect& region) const override {
        return region.shifted(-dx_, -dy_);
    }

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override {
        if (destination == nullptr)
            return evaluator.input(*this, 0, region.shifted(-dx_, -dy_)).relabelled(dx_, dy_);
        evaluator.inputInto(*this, 0, region.shifted(-dx_, -dy_),
                            destination->relabelled(-dx_, -dy_));
        return *destination;
    }

    int dx() const { return dx_; }
    int dy() const { return dy_; }

private:
    const int dx_, dy_;
};

// Per output pixel along one axis: the input pixels it covers and their weights.
struct AreaTaps {
    std::vector<int> first;   // first input pixel of each output pixel
    std::vector<int> count;   // how many input pixels
    std::vector<int> offset;  // where its weights start
    std::vector<float> weights;

    // Output pixels [begin, end) of x' = s·x + t over input pixels [lo, hi).
    AreaTaps(int begin, int end, double s, double t, int lo, int hi) {
        for (int i = begin; i < end; ++i) {
            const double u0 = (i - t) / s;
            const double u1 = (i + 1 - t) / s;
            const int k0 = std::max(lo, int(std::floor(u0)));
            const int k1 = std::min(hi, int(std::ceil(u1)));
            first.push_back(k0);
            offset.push_back(int(weights.size()));
            int n = 0;
            for (int k = k0; k < k1; ++k) {
                const double overlap = std::min(u1, double(k + 1)) - std::max(u0, double(k));
                if (overlap <= 0)
                    continue;
                if (n == 0)
                    first.back() = k;
                weights.push_back(float(overlap * s));
                ++n;
            }
            count.push_back(n);
        }
        // Every output pixel the plain mean of the same number of whole input pixels?
        const std::size_t n = count.size();
        box = n > 0 ? count[0] : 0;
        for (std::size_t i = 0; i < n && box > 0; ++i) {
            if (count[i] != box || (i > 0 && first[i] != first[i - 1] + box))
                box = 0;
            for (int k = 0; k < count[i] && box > 0; ++k) {
                if (weights[std::size_t(offset[i] + k)] != weights[0])
                    box = 0;
            }
        }
    }

    int box = 0;  // the number of input pixels of every output pixel, when all are plain means
};

class AreaScaleNode final : public ImageNode {
public:
    AreaScaleNode(Ptr input, double sx, double tx, double sy, double ty)
        : ImageNode(Operation::areaScale,
                    AffineTransform{sx, 0, 0, sy, tx, ty}.apply(input->extent()), {input}),
          sx_(sx),
          tx_(tx),
          sy_(sy),
          ty_(ty) {}

    PixelRect inputRegion(std::size_t, const PixelRect& region) const override {
        const AffineTransform inverse = AffineTransform{sx_, 0, 0, sy_, tx_, ty_}.inverted();
        return PixelRect::covering(inverse.apply(region.rect()))
            .intersected(pixelsOf(*inputs()[0]));
    }

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override {
        const Tile out = ScratchPixels::output(region, destination);
        const PixelRect need = inputRegion(0, region);
        if (need.isEmpty()) {
            out.clear();
            return out;
        }
        const AreaTaps columns(region.x, region.maxX(), sx_, tx_, need.x, need.maxX());
        const AreaTaps rows(region.y, region.maxY(), sy_, ty_, need.y, need.maxY());
        // A strip of output rows at a time, from the top: its input rows (top first), horizontal
        // pass, vertical pass.
        const RowSource::Ptr source = evaluator.inputRows(*this, 0, need, 4);
        const int step = std::max(1, int(16 * sy_));
        for (int j1 = region.height; j1 > 0; j1 -= step) {
            const int j0 = std::max(0, j1 - step);
            int lo = need.maxY(), hi = need.y;
            for (int j = j0; j < j1; ++j) {
                if (rows.count[std::size_t(j)] == 0)
                    continue;
                lo = std::min(lo, rows.first[std::size_t(j)]);
                hi = std::max(hi, rows.first[std::size_t(j)] + rows.count[std::size_t(j)]);
            }
            if (hi <= lo) {
                out.sub({region.x, region.y + j0, region.width, j1 - j0}).clear();
                continue;
            }
            ScratchArena::Scope scope;
            const Tile across = ScratchPixels::allocate({region.x, lo, region.width, hi - lo});
            for (int y = hi - 1; y >= lo; --y)
                horizontal(columns, *source, need.x, y, across.row(y));
            for (int j = j0; j < j1; ++j) {
                vertical(rows, j, across, region.width, out.row(region.y + j));
            }
        }
        return out;
    }

private:
    // Row y of source (whose rows begin at x0) averaged across.
    static void horizontal(const AreaTaps& columns, RowSource& source, int x0, int y, float* d) {
        const std::size_t n = columns.count.size();
        if (columns.box > 0) {
            source.rowBoxSums(y, columns.first[0] - x0, columns.box, columns.weights[0], int(n), d);
            return;
        }
        const float* s0 = source.row(y) - std::ptrdiff_t(x0) * 4;
        for (std::size_t i = 0; i < n; ++i, d += 4) {
            const float* w = &columns.weights[std::size_t(columns.offset[i])];
            const float* s = s0 + std::ptrdiff_t(columns.first[i]) * 4;
            __m128 acc = _mm_setzero_ps();
            for (int k = 0; k < columns.count[i]; ++k, s += 4) {
                acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(s), _mm_set1_ps(w[k])));
            }
            _mm_storeu_ps(d, acc);
        }
    }

    static void vertical(const AreaTaps& rows, int j, const Tile& across, int width, float* d) {
        const std::size_t i = std::size_t(j);
        const int count = rows.count[i];
        if (count == 0) {
            std::memset(d, 0, sizeof(float) * 4 * std::size_t(width));
            return;
        }
        const float** sources =
            reinterpret_cast<const float**>(ScratchArena::local().allocate(std::size_t(count) * 2));
        for (int k = 0; k < count; ++k)
            sources[k] = across.row(rows.first[i] + k);
        RowKernels::best().weightedSum(sources, &rows.weights[std::size_t(rows.offset[i])], count,
                                       width * 4, d);
    }

private:
    const double sx_, tx_, sy_, ty_;
};

// Pixels whose centre lies inside r.
PixelRect centresInside(const Rect& r) {
    if (r.isInfinite())
        return PixelRect::covering(r);
    const double x0 = std::ceil(r.minX() - 0.5), x1 = std::ceil(r.maxX() - 0.5);
    const double y0 = std::ceil(r.minY() - 0.5), y1 = std::ceil(r.maxY() - 0.5);
    return PixelRect::covering({x0, y0, x1 - x0, y1 - y0});
}

class CropNode final : public ImageNode {
public:
    CropNode(Ptr input, const Rect& rect)
        : ImageNode(Operation::crop, input->extent().intersected(rect), {input},
                    asCostlyAs(*input)),
          kept_(centresInside(rect)) {}

    PixelRect inputRegion(std::size_t, const PixelRect& region) const override {
        return region.intersected(kept_);
    }

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override {
        if (kept_.contains(region)) {
            if (destination == nullptr)
                return evaluator.input(*this, 0, region);
            evaluator.inputInto(*this, 0, region, *destination);
            return *destination;
        }
        const Tile out = ScratchPixels::output(region, destination);
        out.clear();
        const PixelRect inner = region.intersected(kept_);
        if (!inner.isEmpty())
            out.copyFrom(evaluator.input(*this, 0, inner));
        return out;
    }

    // The pixels it keeps of its input.
    const PixelRect& kept() const { return kept_; }

private:
    const PixelRect kept_;
};

// Rows of `inner` (over need, inside the repeated rectangle) continued outward with their edge
// pixels.
class ClampedRows final : public RowSource {
public:
    ClampedRows(RowSource::Ptr inner, const PixelRect& need, const PixelRect& region, int channels)
        : RowSource(region, channels),
          inner_(std::move(inner)),
          need_(need),
          row_(ScratchArena::local().allocate(std::size_t(floats()))) {}

    const float* row(int y) override {
        if (need_.x == region().x && need_.width == region().width)
            return inner_->row(clampY(y));
        rowInto(y, row_);
        return row_;
    }

    // The inner row goes straight to its place in out; the edge pixels are then repeated.
    void rowInto(int y, float* out) override {
        const std::size_t c = std::size_t(channels());
        const PixelRect& r = region();
        const auto fill = [&](float* begin, float* end, const float* pixel) {
            for (float* d = begin; d < end; d += c)
                std::memcpy(d, pixel, sizeof(float) * c);
        };
        if (need_.x < r.x || need_.maxX() > r.maxX()) {
            // Beside the repeated rectangle: all one edge column.
            fill(out, out + r.width * c, inner_->row(clampY(y)));
            return;
        }
        float* first = out + std::size_t(need_.x - r.x) * c;
        float* last = first + std::size_t(need_.width - 1) * c;
        inner_->rowInto(clampY(y), first);
        fill(out, first, first);
        fill(last + c, out + r.width * c, last);
    }

private:
    int clampY(int y) const { return std::clamp(y, need_.y, need_.maxY() - 1); }

    const RowSource::Ptr inner_;
    const PixelRect need_;
    float* const row_;
};

class ClampNode final : public ImageNode {
public:
    explicit ClampNode(Ptr input)
        : ImageNode(Operation::clamp, Rect::infinite(), {input}, factsOf(*input)),
          source_(pixelsOf(*input)) {}

    PixelRect inputRegion(std::size_t, const PixelRect& region) const override {
        const int x0 = clampX(region.x), x1 = clampX(region.maxX() - 1) + 1;
        const int y0 = clampY(region.y), y1 = clampY(region.maxY() - 1) + 1;
        return {x0, y0, x1 - x0, y1 - y0};
    }

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override {
        const PixelRect need = inputRegion(0, region);
        if (need == region && destination != nullptr) {
            evaluator.inputInto(*this, 0, region, *destination);
            return *destination;
        }
        const Tile source = evaluator.input(*this, 0, need);
        if (need == region && destination == nullptr)
            return source;
        const Tile out = ScratchPixels::output(region, destination);
        for (int y = region.y; y < region.maxY(); ++y) {
            const float* s = source.row(clampY(y));
            float* d = out.row(y);
            const int inside0 = std::max(region.x, need.x);
            const int inside1 = std::min(region.maxX(), need.maxX());
            for (int x = region.x; x < inside0; ++x)
                std::memcpy(out.at(x, y), s, 16);
            if (inside1 > inside0) {
                std::memcpy(d + (inside0 - region.x) * 4, s + (inside0 - need.x) * 4,
                            sizeof(float) * 4 * std::size_t(inside1 - inside0));
            }
            const float* last = s + (need.width - 1) * 4;
            for (int x = std::max(inside1, region.x); x < region.maxX(); ++x) {
                std::memcpy(out.at(x, y), last, 16);
            }
        }
        return out;
    }

    int clampX(int x) const { return std::clamp(x, source_.x, source_.maxX() - 1); }
    int clampY(int y) const { return std::clamp(y, source_.y, source_.maxY() - 1); }

private:
    static Facts factsOf(const ImageNode& input) {
        Facts facts = asCostlyAs(input);
        facts.repeatedEdges = pixelsOf(input);
        return facts;
    }

    const PixelRect source_;
};

class AffineTileNode final : public ImageNode {
public:
    AffineTileNode(Ptr input, const AffineTransform& transform)
        : ImageNode(Operation::affineTile, Rect::infinite(), {input}, wholeInputs()),
          inverse_(transform.inverted()),
          source_(pixelsOf(*input)) {}
    PixelRect inputRegion(std::size_t, const PixelRect&) const override { return source_; }

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override {
        const Tile source = evaluator.input(*this, 0, source_);
        const Tile out = ScratchPixels::output(region, destination);
        const AffineTransform& m = inverse_;
        if (m.b == 0 && m.c == 0) {
            sampleAxisAligned(source, region, out);
            return out;
        }
        const int w = source_.width, h = source_.height;
        for (int y = region.y; y < region.maxY(); ++y) {
            float* d = out.row(y);
            const double cy = y + 0.5;
            for (int x = region.x; x < region.maxX(); ++x, d += 4) {
                const double cx = x + 0.5;
                const double u = m.a * cx + m.c * cy + m.tx - 0.5 - source_.x;
                const double v = m.b * cx + m.d * cy + m.ty - 0.5 - source_.y;
                const double fu = std::floor(u), fv = std::floor(v);
                const float wx = float(u - fu), wy = float(v - fv);
                const int x0 = wrap(fu, w), x1 = (x0 + 1) % w;
                const int y0 = wrap(fv, h), y1 = (y0 + 1) % h;
                const float* p00 = source.at(source_.x + x0, source_.y + y0);
                const float* p10 = source.at(source_.x + x1, source_.y + y0);
                const float* p01 = source.at(source_.x + x0, source_.y + y1);
                const float* p11 = source.at(source_.x + x1, source_.y + y1);
                for (int c = 0; c < 4; ++c) {
                    const float bottom = p00[c] + (p10[c] - p00[c]) * wx;
                    const float top = p01[c] + (p11[c] - p01[c]) * wx;
                    d[c] = bottom + (top - bottom) * wy;
                }
            }
        }
        return out;
    }

private:
    // The same samples where the tile is neither turned nor sheared: the source column and its
    // weight depend on x alone and the source row on y alone, so each is worked out once.
    void sampleAxisAligned(const Tile& source, const PixelRect& region, const Tile& out) const {
        const AffineTransform& m = inverse_;
        const int w = source_.width, h = source_.height;
        struct Column {
            int x0, x1;
            float wx;
        };
        std::vector<Column> columns(std::size_t(region.width));
        for (int x = region.x; x < region.maxX(); ++x) {
            const double u = m.a * (x + 0.5) + m.tx - 0.5 - source_.x;
            const double fu = std::floor(u);
            const int x0 = wrap(fu, w);
            columns[std::size_t(x - region.x)] = {x0, (x0 + 1) % w, float(u - fu)};
        }
        for (int y = region.y; y < region.maxY(); ++y) {
            const double v = m.d * (y + 0.5) + m.ty - 0.5 - source_.y;
            const double fv = std::floor(v);
            const float wy = float(v - fv);
            const int y0 = wrap(fv, h), y1 = (y0 + 1) % h;
            const float* low = source.at(source_.x, source_.y + y0);
            const float* high = source.at(source_.x, source_.y + y1);
            float* d = out.row(y);
            for (const Column& c : columns) {
                const float* p00 = low + c.x0 * 4;
                const float* p10 = low + c.x1 * 4;
                const float* p01 = high + c.x0 * 4;
                const float* p11 = high + c.x1 * 4;
                for (int k = 0; k < 4; ++k) {
                    const float bottom = p00[k] + (p10[k] - p00[k]) * c.wx;
                    const float top = p01[k] + (p11[k] - p01[k]) * c.wx;
                    d[k] = bottom + (top - bottom) * wy;
                }
                d += 4;
            }
        }
    }

    static int wrap(double v, int period) {
        const double r = std::fmod(v, double(period));
        const int i = int(r < 0 ? r + period : r);
        return i >= period ? 0 : i;
    }

    const AffineTransform inverse_;
    const PixelRect source_;
};

bool isAxisAlignedTransform(const ImageNode& node) {
    return node.operation() == ImageNode::Operation::transform &&
           static_cast<const TransformNode&>(node).axisAligned();
}

// Whether node's rows are streamed straight from stored bytes (where they lie inside the buffer).
bool streamsStoredBytes(const ImageNode& node) {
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

Plane resampledRed(const ImageNode& node, const PixelRect& region, const NodeReader& evaluator,
                   const Plane* destination) {
    const Plane source = evaluator.inputRed(node, 0, node.inputRegion(0, region));
    const Plane out = ScratchPixels::output(region, destination);
    const AffineTransform& m = static_cast<const TransformNode&>(node).inverse();
    resampleSeparable(source, out, m.a, m.tx, m.d, m.ty);
    return out;
}

RowSource::Ptr resampled(const ImageNode& node, const PixelRect& region, int channels,
                         const NodeReader& evaluator, bool fromBytes) {
    const ImageNode& input = *node.inputs()[0];
    const AffineTransform& m = static_cast<const TransformNode&>(node).inverse();
    const PixelRect source = node.inputRegion(0, region).intersected(pixelsOf(input));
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
    if (kept.contains(region)) {
        const Plane source = evaluator.inputRed(node, 0, region);
        if (destination == nullptr)
            return source;
        destination->copyFrom(source);
        return *destination;
    }
    const Plane out = ScratchPixels::output(region, destination);
    out.clear();
    const PixelRect inner = region.intersected(kept);
    if (!inner.isEmpty())
        out.copyFrom(evaluator.inputRed(node, 0, inner));
    return out;
}

RowSource::Ptr croppedRows(const ImageNode& node, const PixelRect& region, int channels,
                           const NodeReader& evaluator) {
    if (!keptOf(node).contains(region))
        return nullptr;
    return evaluator.inputRows(node, 0, region, channels);
}

bool croppedStored(const ImageNode& node, const PixelRect& region, const RuleTable& rules,
                   StoredPixels& out) {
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
    if (need == region && destination == nullptr)
        return source;
    const Plane out = ScratchPixels::output(region, destination);
    for (int y = region.y; y < region.maxY(); ++y) {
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

const RewriteRule clampRule{
    .name = "clamp",
    .matches = isClamp,
    .red = clampedRed,
    .rows = clampedRows,
};

ImageNode::Ptr makeTransformNode(ImageNode::Ptr input, const AffineTransform& transform) {
    return std::make_shared<TransformNode>(std::move(input), transform);
}

ImageNode::Ptr makeTranslateNode(ImageNode::Ptr input, int dx, int dy) {
    return std::make_shared<TranslateNode>(std::move(input), dx, dy);
}

ImageNode::Ptr makeAreaScaleNode(ImageNode::Ptr input, double sx, double tx, double sy, double ty) {
    return std::make_shared<AreaScaleNode>(std::move(input), sx, tx, sy, ty);
}

ImageNode::Ptr makeCropNode(ImageNode::Ptr input, const Rect& rect) {
    return std::make_shared<CropNode>(std::move(input), rect);
}

ImageNode::Ptr makeClampNode(ImageNode::Ptr input) {
    return std::make_shared<ClampNode>(std::move(input));
}

ImageNode::Ptr makeAffineTileNode(ImageNode::Ptr input, const AffineTransform& transform) {
    return std::make_shared<AffineTileNode>(std::move(input), transform);
}

}  // namespace tavorix
