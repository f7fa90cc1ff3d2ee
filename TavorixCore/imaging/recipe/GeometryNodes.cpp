/*
 * Builds the nodes that move, resize, cut or repeat an image, and holds the pixel loops of two of
 * them. The area scale works out the weights of each axis once per evaluate, then goes through the
 * output in strips of rows, averaging across into a scratch tile and from there down into the
 * output. The affine tiling maps each output pixel centre back through the inverse transform and
 * blends four source pixels whose indices wrap around. The other nodes are only constructed here.
 */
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
#include "imaging/recipe/NodeReader.h"
#include "imaging/recipe/nodes/ClampNode.h"
#include "imaging/recipe/nodes/CropNode.h"
#include "imaging/recipe/nodes/TransformNode.h"
#include "imaging/recipe/nodes/TranslateNode.h"

namespace tavorix {

namespace {

PixelRect pixelsOf(const ImageNode& node) {
    return PixelRect::covering(node.extent());
}

// A tiled node that samples its inputs anywhere.
ImageNode::Facts wholeInputs() {
    ImageNode::Facts facts;
    facts.needsWholeInputs = true;
    return facts;
}

// Per output pixel along one axis: the input pixels it covers and their weights.
struct AreaTaps {
    std::vector<int> first;   // first input pixel of each output pixel
    std::vector<int> count;   // how many input pixels
    std::vector<int> offset;  // where its weights start
    std::vector<float> weights;

    // Output pixels [begin, end) of x' = s·x + t over input pixels [lo, hi).
    AreaTaps(int begin, int end, double s, double t, int lo, int hi) {
        for (int i = begin; i < end; ++i) {
            // The output pixel's two edges are mapped back to input coordinates, which needs s > 0
            // so that u0 < u1. With s = 0.4 and t = 0, pixel 0 covers 0 to 2.5 and gets the
            // weights 0.4, 0.4 and 0.2.
            const double u0 = (i - t) / s;
            const double u1 = (i + 1 - t) / s;
            // Input pixels outside [lo, hi) are dropped without rescaling the rest, so weights at
            // a border can add up to less than 1 and the result fades out there.
            const int k0 = std::max(lo, int(std::floor(u0)));
            const int k1 = std::min(hi, int(std::ceil(u1)));
            first.push_back(k0);
            offset.push_back(int(weights.size()));
            int n = 0;
            for (int k = k0; k < k1; ++k) {
                const double overlap = std::min(u1, double(k + 1)) - std::max(u0, double(k));
                if (overlap <= 0)
                    continue;
                // Moves the start to the first pixel that really overlaps, so that first and the
                // stored weights stay in step. A pixel with no overlap ends with count 0, and its
                // first must not be used.
                if (n == 0)
                    first.back() = k;
                weights.push_back(float(overlap * s));
                ++n;
            }
            count.push_back(n);
        }
        // Every output pixel the plain mean of the same number of whole input pixels?
        const std::size_t n = count.size();
        // Begins with the first pixel's count and falls to 0 at the first mismatch, which also
        // ends the loops. With s = 0.5 and t = 0, pixels start at 0, 2, 4 with weights of 0.5, so
        // box is 2; with s = 0.4 the second pixel starts at 2 instead of 3, so box is 0.
        box = n > 0 ? count[0] : 0;
        for (std::size_t i = 0; i < n && box > 0; ++i) {
            if (count[i] != box || (i > 0 && first[i] != first[i - 1] + box))
                box = 0;
            for (int k = 0; k < count[i] && box > 0; ++k) {
                // An exact comparison is enough: a weight that differs by rounding only leads to
                // the general loop, which uses the weights as stored.
                if (weights[std::size_t(offset[i] + k)] != weights[0])
                    box = 0;
            }
        }
    }

    int box = 0;  // the number of input pixels of every output pixel, when all are plain means
};

// Each output pixel is the mean of the input area it covers. x and y scale independently of each
// other, so the mean splits into a pass across and a pass down.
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
        // Cuts the region's source area to the pixels the input has, so the result is empty where
        // the region lies beside the image.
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
        // Both sets of taps are limited to need, so each tap with a nonzero count lies inside the
        // rows and columns requested from the source.
        const AreaTaps columns(region.x, region.maxX(), sx_, tx_, need.x, need.maxX());
        const AreaTaps rows(region.y, region.maxY(), sy_, ty_, need.y, need.maxY());
        // A strip of output rows at a time, from the top: its input rows (top first), horizontal
        // pass, vertical pass.
        const RowSource::Ptr source = evaluator.inputRows(*this, 0, need, 4);
        // Aims at about 16 input rows per strip: sy = 0.25 gives 4 output rows. The max keeps the
        // loop advancing when 16·sy is below 1.
        const int step = std::max(1, int(16 * sy_));
        for (int j1 = region.height; j1 > 0; j1 -= step) {
            const int j0 = std::max(0, j1 - step);
            // The bounds start reversed. If no row of the strip has taps they stay that way, and
            // the test below clears the strip.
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
            // Opened anew for each strip, ahead of the scratch tile and the pointer arrays that
            // vertical takes from the arena.
            ScratchArena::Scope scope;
            const Tile across = ScratchPixels::allocate({region.x, lo, region.width, hi - lo});
            // Runs downwards like the strips themselves, which keeps the source rows in top-first
            // order. Neighbouring strips may both need an input row that straddles their border.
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
        // With box set, all output pixels share one width and one weight and follow each other
        // without gaps, so the row source can form the sums itself from the first column on.
        if (columns.box > 0) {
            source.rowBoxSums(y, columns.first[0] - x0, columns.box, columns.weights[0], int(n), d);
            return;
        }
        // Shifted back by x0 pixels so that the absolute columns in first can index it directly.
        const float* s0 = source.row(y) - std::ptrdiff_t(x0) * 4;
        for (std::size_t i = 0; i < n; ++i, d += 4) {
            const float* w = &columns.weights[std::size_t(columns.offset[i])];
            const float* s = s0 + std::ptrdiff_t(columns.first[i]) * 4;
            // Sums all four channels at once. A pixel without taps skips the loop and is stored as
            // zeros.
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
        // A strip can mix rows with and without taps, so an empty row has to be zeroed here.
        if (count == 0) {
            std::memset(d, 0, sizeof(float) * 4 * std::size_t(width));
            return;
        }
        // The arena hands out floats, so each pointer takes the room of two, which fits pointers
        // of 8 bytes.
        const float** sources =
            reinterpret_cast<const float**>(ScratchArena::local().allocate(std::size_t(count) * 2));
        for (int k = 0; k < count; ++k)
            sources[k] = across.row(rows.first[i] + k);
        // Works on single floats, hence width·4: the rows are weighted alike in all channels.
        RowKernels::best().weightedSum(sources, &rows.weights[std::size_t(rows.offset[i])], count,
                                       width * 4, d);
    }

private:
    const double sx_, tx_, sy_, ty_;
};

// Repeats the input's whole-pixel rectangle endlessly under a transform. The rectangle is both the
// period and the part that gets read, and it must not be empty because wrap takes remainders by
// its width and height.
class AffineTileNode final : public ImageNode {
public:
    AffineTileNode(Ptr input, const AffineTransform& transform)
        : ImageNode(Operation::affineTile, Rect::infinite(), {input}, wholeInputs()),
          inverse_(transform.inverted()),
          source_(pixelsOf(*input)) {}
    // Samples wrap around, so even a small region can touch opposite edges of the source. The
    // whole of it is requested whatever the region.
    PixelRect inputRegion(std::size_t, const PixelRect&) const override { return source_; }

    Tile evaluate(const PixelRect& region, const NodeReader& evaluator,
                  const Tile* destination) const override {
        const Tile source = evaluator.input(*this, 0, source_);
        const Tile out = ScratchPixels::output(region, destination);
        const AffineTransform& m = inverse_;
        // Without the mixed terms, u depends on x alone and v on y alone, which is what the
        // shorter loop relies on.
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
                // Adding 0.5 maps the pixel's centre, and taking 0.5 off again makes whole numbers
                // mean source pixel centres. Under the identity with source_.x = 0, x = 3 gives u
                // = 3 and weight 0, an exact copy.
                const double u = m.a * cx + m.c * cy + m.tx - 0.5 - source_.x;
                const double v = m.b * cx + m.d * cy + m.ty - 0.5 - source_.y;
                // Floor rather than truncation keeps the weights at or above 0 for negative
                // positions. With width 10, u = −0.25 gives fu = −1 and wx = 0.75 between columns
                // 9 and 0, so the seam is blended like any other place.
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
        // One entry per output column, reused on every row. The offsets must match those of the
        // general loop in evaluate, or the same tiling would shift between the two paths.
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
            // Both pointers stand at the tile's left edge, so the column indices, already wrapped,
            // can be added directly.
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
        // fmod keeps the sign of v, so a negative remainder is raised by one period: with period
        // 10, −1 becomes 9 and −10 becomes 0. The last test keeps the index below the period
        // should the addition round up to it.
        const double r = std::fmod(v, double(period));
        const int i = int(r < 0 ? r + period : r);
        return i >= period ? 0 : i;
    }

    const AffineTransform inverse_;
    const PixelRect source_;
};

}  // namespace

ImageNode::Ptr makeTransformNode(ImageNode::Ptr input, const AffineTransform& transform) {
    return std::make_shared<TransformNode>(std::move(input), transform);
}

// Takes whole pixels only; a fractional shift needs makeTransformNode.
ImageNode::Ptr makeTranslateNode(ImageNode::Ptr input, int dx, int dy) {
    return std::make_shared<TranslateNode>(std::move(input), dx, dy);
}

// sx and sy must be above zero, since the taps divide by them and rely on their sign.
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
