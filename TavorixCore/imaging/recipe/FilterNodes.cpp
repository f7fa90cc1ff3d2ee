/*
 * Computes a Gaussian blur, a maximum over a disc and a mean along a direction as image nodes.
 * Each node enlarges the input's extent by how far it spreads, names the input rectangle a region
 * needs in inputRegion, and in evaluate reads that rectangle, obtains an output tile and fills it.
 * The rectangle and the loops have to agree, because the loops index the source tile by pointer
 * arithmetic without a bounds check. Reaches, half-widths and steps are worked out in the
 * constructors and do not change afterwards, so evaluate works from constant members and its own
 * scratch tiles.
 */
#include "imaging/recipe/FilterNodes.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/kernels/GaussianBlur.h"
#include "imaging/kernels/TileLoops.h"
#include "imaging/kernels/TileSampling.h"
#include "imaging/memory/ScratchArena.h"
#include "imaging/memory/ScratchPixels.h"
#include "imaging/recipe/NodeReader.h"

namespace tavorix {

namespace {

// A negative inset widens the rectangle. An infinite extent is returned before any arithmetic
// touches its bounds.
Rect grown(const Rect& r, double dx, double dy) {
    return r.isInfinite() ? r : r.insetBy(-dx, -dy);
}

// Treats the kernel as ending at 3σ. The extent grows by exactly that distance, while reads use it
// rounded up to whole pixels: σ = 1.5 grows the extent by 4.5 and reads 5 pixels around the
// region.
class GaussianNode final : public ImageNode {
public:
    GaussianNode(Ptr input, double sigma, bool coarse)
        : ImageNode(Operation::gaussian, grown(input->extent(), 3 * sigma, 3 * sigma), {input},
                    Facts::whole()),
          sigma_(sigma),
          reach_(int(std::ceil(3 * sigma))),
          coarse_(coarse) {}

    // What the blur reads: its reach around the region; of an image that repeats its edges,
    // only the part inside them (the filter continues the edges itself).
    PixelRect inputRegion(std::size_t, const PixelRect& region) const override {
        const PixelRect need = region.outset(reach_, reach_);
        const PixelRect* edges = inputs()[0]->repeatedEdges();
        if (edges == nullptr)
            return need;
        // hi is exclusive, so the largest result is hi − 1. The edges must hold at least one
        // pixel, since std::clamp needs lo ≤ hi − 1.
        const auto clampTo = [](int v, int lo, int hi) { return std::clamp(v, lo, hi - 1); };
        const int x0 = clampTo(need.x, edges->x, edges->maxX());
        // The last pixel is clamped, not the exclusive end, and 1 is added afterwards. The result
        // therefore keeps at least one column even for a region wholly outside the edges: with
        // edges 0 to 100 and a need of 110 to 130, x0 is 99 and x1 is 100.
        const int x1 = clampTo(need.maxX() - 1, edges->x, edges->maxX()) + 1;
        const int y0 = clampTo(need.y, edges->y, edges->maxY());
        const int y1 = clampTo(need.maxY() - 1, edges->y, edges->maxY()) + 1;
        return {x0, y0, x1 - x0, y1 - y0};
    }

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override {
        // For an input that repeats its edges, this tile can be smaller than the region plus its
        // reach, and can even miss the region altogether.
        const Tile data = evaluator.input(*this, 0, inputRegion(0, region));
        const Tile out = ScratchPixels::output(region, destination);
        gaussianBlur(data, out, sigma_, coarse_);
        return out;
    }

private:
    const double sigma_;
    const int reach_;
    const bool coarse_;
};

// Splits the disc into rows, each a horizontal run of some half-width. The first pass finds the
// maximum of each run, the second takes the maximum of those over the row offsets, so a pixel
// costs two line scans instead of a scan of the whole disc.
class MorphologyMaximumNode final : public ImageNode {
public:
    MorphologyMaximumNode(Ptr input, double radius)
        : ImageNode(Operation::morphologyMaximum, grown(input->extent(), radius, radius), {input}),
          reach_(int(std::floor(radius))) {
        // Radius 2.5 gives a reach of 2 and half-widths 1, 2, 2, 2, 1 for dy from −2 to 2, for
        // example ⌊√(6.25 − 4)⌋ = 1 at the ends. The max with zero keeps the square root away from
        // a negative argument.
        for (int dy = -reach_; dy <= reach_; ++dy) {
            halfWidths_.push_back(
                int(std::floor(std::sqrt(std::max(0.0, radius * radius - double(dy) * dy)))));
        }
    }

    PixelRect inputRegion(std::size_t, const PixelRect& region) const override {
        return region.outset(reach_, reach_);
    }

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override {
        const Tile source = evaluator.input(*this, 0, region.outset(reach_, reach_));
        const Tile out = ScratchPixels::output(region, destination);
        // The second pass looks up to reach_ rows above and below each output row, so the first
        // pass has to cover those rows as well.
        const int rows = region.height + 2 * reach_;
        // Horizontal maxima over each half-width in use, then the maximum down the disc.
        std::vector<Tile> tiles(std::size_t(reach_ + 1));
        // Equal half-widths share one tile, stored at the index of the half-width. None exceeds
        // reach_, so reach_ + 1 slots are enough, and slots of unused widths stay null.
        for (int w : halfWidths_) {
            if (tiles[std::size_t(w)].data != nullptr)
                continue;
            const Tile t =
                ScratchPixels::allocate({region.x, region.y - reach_, region.width, rows});
            for (int y = t.rect.y; y < t.rect.maxY(); ++y) {
                // Points at the region's first column, not at the tile's. Going back by w pixels
                // stays inside the source because w ≤ reach_.
                const float* s = source.at(region.x, y);
                float* d = t.row(y);
                for (int i = 0; i < region.width; ++i, d += 4) {
                    float m[4];
                    // Starts from the leftmost pixel rather than from zero, so that negative
                    // values survive. With w = 0 the inner loop does not run and this is a plain
                    // copy.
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
        }
        for (int y = region.y; y < region.maxY(); ++y) {
            float* d = out.row(y);
            // The row at offset −reach_ seeds the maximum, because the output tile holds nothing
            // usable yet. The loop below therefore starts one offset later.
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

// The mean of 2n + 1 bilinear samples at even steps along the direction, n = ⌈radius⌉. Along
// an axis with whole-pixel steps (a whole radius) the samples are pixels, and the mean runs as
// a sliding sum over the whole region.
// The running sums of the vertical motion blur, four lanes at a time (each lane on its own, so
// the sums are those of one at a time).
void addRow(float* sum, const float* row, int n) {
    // n counts floats, not pixels. The first loop takes full groups of four and the second the
    // remaining 0 to 3.
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(sum + i, _mm_add_ps(_mm_loadu_ps(sum + i), _mm_loadu_ps(row + i)));
    for (; i < n; ++i)
        sum[i] += row[i];
}

// Writes the scaled row elsewhere and leaves sum as it is, because slideRow goes on from the
// unscaled sum.
void scaleRow(const float* sum, float k, int n, float* out) {
    const __m128 vk = _mm_set1_ps(k);
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps(out + i, _mm_mul_ps(_mm_loadu_ps(sum + i), vk));
    for (; i < n; ++i)
        out[i] = sum[i] * k;
}

void slideRow(float* sum, const float* enter, const float* leave, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        // The difference is taken before the addition here and in the tail loop alike, so a float
        // rounds the same way whichever loop handles it.
        const __m128 change = _mm_sub_ps(_mm_loadu_ps(enter + i), _mm_loadu_ps(leave + i));
        _mm_storeu_ps(sum + i, _mm_add_ps(_mm_loadu_ps(sum + i), change));
    }
    for (; i < n; ++i)
        sum[i] += enter[i] - leave[i];
}

class MotionBlurNode final : public ImageNode {
public:
    // Samples lie radius / ⌈radius⌉ apart, at most one pixel: radius 2.5 gives 3 steps of about
    // 0.833 to each side, 7 samples in all. The radius must be above zero because the step count
    // is a divisor. dx_ and dy_ use steps_, which has to stay declared before them.
    MotionBlurNode(Ptr input, double radius, double angle)
        : ImageNode(Operation::motionBlur,
                    grown(input->extent(), std::abs(radius * std::cos(angle)),
                          std::abs(radius * std::sin(angle))),
                    {input}, axisOf(radius, angle) == Axis::none ? Facts{} : Facts::whole()),
          steps_(int(std::ceil(radius))),
          dx_(radius * std::cos(angle) / steps_),
          dy_(radius * std::sin(angle) / steps_),
          axis_(axisOf(radius, angle)) {}

    PixelRect inputRegion(std::size_t, const PixelRect& region) const override {
        if (axis_ == Axis::x)
            return region.outset(steps_, 0);
        if (axis_ == Axis::y)
            return region.outset(0, steps_);
        // Off the axes, the farthest sample lies at the radius and the additional pixel covers its
        // bilinear neighbours. Radius 2.5 at 45° reaches 1.77 pixels each way, which rounds to 2
        // and becomes 3.
        return region.outset(int(std::ceil(std::abs(dx_) * steps_)) + 1,
                             int(std::ceil(std::abs(dy_) * steps_)) + 1);
    }

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override {
        const Tile source = evaluator.input(*this, 0, inputRegion(0, region));
        const Tile out = ScratchPixels::output(region, destination);
        const float k = 1.0f / float(2 * steps_ + 1);
        if (axis_ == Axis::y) {
            slideDown(source, out, k);
            return out;
        }
        if (axis_ == Axis::x) {
            slideAcross(source, out, k);
            return out;
        }
        for (int y = region.y; y < region.maxY(); ++y) {
            float* d = out.row(y);
            for (int x = region.x; x < region.maxX(); ++x, d += 4) {
                float acc[4] = {0, 0, 0, 0};
                for (int s = -steps_; s <= steps_; ++s) {
                    float v[4];
                    // The half pixel puts sample s = 0 at the centre of the output pixel, and the
                    // others fall symmetrically on both sides of it.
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
    enum class Axis { none, x, y };

    // The tolerance is needed because the cosine of a rounded π/2 is tiny but not zero. The sign
    // of the step is ignored, as the samples run equally far both ways.
    static bool wholeSteps(double along, double across) {
        return std::abs(std::abs(along) - 1) < 1e-9 && std::abs(across) < 1e-9;
    }

    // Along an axis with whole-pixel steps, the mean runs as a sliding sum over the whole region.
    static Axis axisOf(double radius, double angle) {
        const int steps = int(std::ceil(radius));
        const double dx = radius * std::cos(angle) / steps;
        const double dy = radius * std::sin(angle) / steps;
        return wholeSteps(dx, dy) ? Axis::x : wholeSteps(dy, dx) ? Axis::y : Axis::none;
    }

    // Columns in parallel chunks; each output row is the running sum of 2n + 1 input rows.
    void slideDown(const Tile& source, const Tile& out, float k) const {
        const PixelRect& r = out.rect;
        const int floats = r.width * 4;
        constexpr int chunk = 256;
        // Rounds the chunk count up: 100 pixels are 400 floats and make 2 chunks, the second cut
        // short by the min below. Each chunk runs its sums down the full height, so how the chunks
        // are shared out does not alter the result.
        TileLoops::forEachRange(0, (floats + chunk - 1) / chunk, 1, [&](int begin, int end) {
            const int l0 = begin * chunk, l1 = std::min(floats, end * chunk);
            const int n = l1 - l0;
            float* sum = ScratchArena::local().allocate(std::size_t(n));
            std::fill(sum, sum + n, 0.0f);
            // Seeds the window of the first output row with input rows r.y − n to r.y + n.
            for (int j = -steps_; j <= steps_; ++j)
                addRow(sum, source.at(r.x, r.y + j) + l0, n);
            for (int y = r.y; y < r.maxY(); ++y) {
                scaleRow(sum, k, n, out.row(y) + l0);
                // Sliding once more after the last row would read input row r.maxY() + n, one past
                // the end of the source.
                if (y + 1 == r.maxY())
                    break;
                // The window of row y + 1 gains row y + 1 + n and loses row y − n.
                slideRow(sum, source.at(r.x, y + 1 + steps_) + l0, source.at(r.x, y - steps_) + l0,
                         n);
            }
        });
    }

    // Rows in parallel; along each row a running sum of 2n + 1 pixels.
    void slideAcross(const Tile& source, const Tile& out, float k) const {
        const PixelRect& r = out.rect;
        TileLoops::forEachRange(r.y, r.maxY(), 4, [&](int begin, int end) {
            for (int y = begin; y < end; ++y) {
                const float* s = source.row(y);  // pixel r.x − n
                float* d = out.row(y);
                // The sum starts afresh on each row, so rounding error does not carry from one row
                // to the next and rows can be computed in any order.
                float sum[4] = {0, 0, 0, 0};
                for (int j = 0; j <= 2 * steps_; ++j) {
                    for (int c = 0; c < 4; ++c)
                        sum[c] += s[j * 4 + c];
                }
                for (int x = 0; x < r.width; ++x) {
                    for (int c = 0; c < 4; ++c)
                        d[x * 4 + c] = sum[c] * k;
                    if (x + 1 == r.width)
                        break;
                    for (int c = 0; c < 4; ++c) {
                        // With n = 2, going from x = 0 to x = 1 adds pixel 5 and drops pixel 0,
                        // counted from the start of the source row. The break above keeps the last
                        // step from reading past the row.
                        sum[c] += s[(x + 1 + 2 * steps_) * 4 + c] - s[x * 4 + c];
                    }
                }
            }
        });
    }

    const int steps_;
    const double dx_, dy_;
    const Axis axis_;
};

}  // namespace

ImageNode::Ptr makeGaussianNode(ImageNode::Ptr input, double sigma, bool coarse) {
    return std::make_shared<GaussianNode>(std::move(input), sigma, coarse);
}

ImageNode::Ptr makeMorphologyMaximumNode(ImageNode::Ptr input, double radius) {
    return std::make_shared<MorphologyMaximumNode>(std::move(input), radius);
}

ImageNode::Ptr makeMotionBlurNode(ImageNode::Ptr input, double radius, double angle) {
    return std::make_shared<MotionBlurNode>(std::move(input), radius, std::move(angle));
}

}  // namespace tavorix
