/*
 * Works out the two source taps and weights of every output column and row first, then builds each
 * needed source row horizontally on demand and mixes pairs of those rows into the output. Tiles
 * carry four floats a pixel and planes one; otherwise both versions run the same steps. Taps and
 * intermediate rows are taken from the calling thread's scratch arena and are not released one by
 * one here.
 */
#include "imaging/Resampling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "imaging/RowKernels.h"
#include "imaging/ScratchArena.h"

namespace tavorix {

namespace {

// For each output pixel along one axis: the two source pixels (as offsets into the source
// view, always inside it) and their weights (zero for a pixel outside the view).
struct Taps {
    int* first;
    int* second;
    float* w0;
    float* w1;
    int count;

    Taps(int begin, int count, double s, double t, int lo, int size) : count(count) {
        ScratchArena& arena = ScratchArena::local();
        // The arena hands out floats; an int takes the same four bytes, so room for count floats
        // holds count ints.
        first = reinterpret_cast<int*>(arena.allocate(std::size_t(count)));
        second = reinterpret_cast<int*>(arena.allocate(std::size_t(count)));
        w0 = arena.allocate(std::size_t(count));
        w1 = arena.allocate(std::size_t(count));
        // The half pixels make a whole u fall on a source pixel's centre, counted from the start
        // of the view. With s = 0.5 and begin, t and lo all 0, u starts at -0.25: the first tap is
        // pixel -1, outside, with weight 0, and the second is pixel 0 with weight 0.75.
        double u = s * (begin + 0.5) + t - 0.5 - lo;
        for (int k = 0; k < count; ++k, u += s) {
            const double f = std::floor(u);
            const float w = float(u - f);
            // Limited before the conversion, since a double outside the range of int cannot be
            // converted. At -2 or size + 1 both taps are still outside, so both weights stay 0.
            const int a = int(std::clamp(f, -2.0, double(size) + 1));
            first[k] = std::clamp(a, 0, size - 1);
            second[k] = std::clamp(a + 1, 0, size - 1);
            w0[k] = a >= 0 && a < size ? 1 - w : 0;
            w1[k] = a + 1 >= 0 && a + 1 < size ? w : 0;
        }
    }
    // The step s has one sign, so the taps run in one direction and their extremes are at the two
    // ends. This needs a count of at least 1.
    int lowest() const { return std::min(first[0], first[count - 1]); }
    int highest() const { return std::max(second[0], second[count - 1]); }
};

// Rows of the horizontal pass, made on first use.
template <int Channels>
class RowCache {
public:
    RowCache(int lowest, int highest, int width)
        : lowest_(lowest), width_(width), rows_(std::size_t(highest - lowest + 1), nullptr) {}

    template <typename Make>
    const float* get(int row, Make&& make) {
        // A reference into the table, so that the row allocated below is found again by the next
        // call. The row must lie between the lowest and highest given to the constructor.
        float*& r = rows_[std::size_t(row - lowest_)];
        if (r == nullptr) {
            r = ScratchArena::local().allocate(std::size_t(width_) * Channels);
            make(row, r);
        }
        return r;
    }

private:
    const int lowest_;
    const int width_;
    std::vector<float*> rows_;
};

}  // namespace

void resampleSeparable(const Tile& source, const Tile& out, double sx, double tx, double sy,
                       double ty) {
    const PixelRect& r = out.rect;
    const Taps across(r.x, r.width, sx, tx, source.rect.x, source.rect.width);
    const Taps down(r.y, r.height, sy, ty, source.rect.y, source.rect.height);
    RowCache<4> cache(down.lowest(), down.highest(), r.width);
    const RowKernels& kernels = RowKernels::best();
    const auto horizontal = [&](int row, float* d) {
        kernels.resample4(source.row(source.rect.y + row), across.first, across.second, across.w0,
                          across.w1, r.width, d);
    };
    for (int k = 0; k < r.height; ++k) {
        // When enlarging, neighbouring output rows often ask for the same two source rows, which
        // the cache makes once. A tap of weight 0 still names a row inside the view, so both
        // pointers are valid.
        const float* a = cache.get(down.first[k], horizontal);
        const float* b = cache.get(down.second[k], horizontal);
        kernels.mix(a, down.w0[k], b, down.w1[k], r.width * 4, out.row(r.y + k));
    }
}

void resampleSeparable(const Plane& source, const Plane& out, double sx, double tx, double sy,
                       double ty) {
    const PixelRect& r = out.rect;
    const Taps across(r.x, r.width, sx, tx, source.rect.x, source.rect.width);
    const Taps down(r.y, r.height, sy, ty, source.rect.y, source.rect.height);
    RowCache<1> cache(down.lowest(), down.highest(), r.width);
    const RowKernels& kernels = RowKernels::best();
    const auto horizontal = [&](int row, float* d) {
        kernels.resample1(source.row(source.rect.y + row), across.first, across.second, across.w0,
                          across.w1, r.width, d);
    };
    for (int k = 0; k < r.height; ++k) {
        const float* a = cache.get(down.first[k], horizontal);
        const float* b = cache.get(down.second[k], horizontal);
        // The count is in floats: a plane has one a pixel, where the tile version passes four
        // times the width.
        kernels.mix(a, down.w0[k], b, down.w1[k], r.width, out.row(r.y + k));
    }
}

}  // namespace tavorix
