#include "imaging/Resampling.h"

#include <xmmintrin.h>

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
    std::vector<int> first, second;
    std::vector<float> w0, w1;

    Taps(int begin, int count, double s, double t, int lo, int size) {
        first.resize(std::size_t(count));
        second.resize(std::size_t(count));
        w0.resize(std::size_t(count));
        w1.resize(std::size_t(count));
        double u = s * (begin + 0.5) + t - 0.5 - lo;
        for (std::size_t k = 0; k < std::size_t(count); ++k, u += s) {
            const double f = std::floor(u);
            const float w = float(u - f);
            const long a = long(std::clamp(f, -2.0, double(size) + 1));
            const bool firstInside = a >= 0 && a < size;
            const bool secondInside = a + 1 >= 0 && a + 1 < size;
            first[k] = int(std::clamp(a, 0L, long(size - 1)));
            second[k] = int(std::clamp(a + 1, 0L, long(size - 1)));
            w0[k] = firstInside ? 1 - w : 0;
            w1[k] = secondInside ? w : 0;
        }
    }
    int lowest() const { return std::min(first.front(), first.back()); }
    int highest() const { return std::max(second.front(), second.back()); }
};

// Rows of the horizontal pass, made on first use.
template <int Channels>
class RowCache {
public:
    RowCache(int lowest, int highest, int width)
        : lowest_(lowest), width_(width), rows_(std::size_t(highest - lowest + 1), nullptr) {}

    template <typename Make>
    const float* get(int row, Make&& make) {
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
        const float* s = source.row(source.rect.y + row);
        for (int k = 0; k < r.width; ++k) {
            const __m128 a = _mm_loadu_ps(s + across.first[std::size_t(k)] * 4);
            const __m128 b = _mm_loadu_ps(s + across.second[std::size_t(k)] * 4);
            _mm_storeu_ps(d + k * 4,
                          _mm_add_ps(_mm_mul_ps(a, _mm_set1_ps(across.w0[std::size_t(k)])),
                                     _mm_mul_ps(b, _mm_set1_ps(across.w1[std::size_t(k)]))));
        }
    };
    for (int k = 0; k < r.height; ++k) {
        const float* a = cache.get(down.first[std::size_t(k)], horizontal);
        const float* b = cache.get(down.second[std::size_t(k)], horizontal);
        kernels.mix(a, down.w0[std::size_t(k)], b, down.w1[std::size_t(k)], r.width * 4,
                    out.row(r.y + k));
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
        const float* s = source.row(source.rect.y + row);
        for (int k = 0; k < r.width; ++k) {
            d[k] = s[across.first[std::size_t(k)]] * across.w0[std::size_t(k)] +
                   s[across.second[std::size_t(k)]] * across.w1[std::size_t(k)];
        }
    };
    for (int k = 0; k < r.height; ++k) {
        const float* a = cache.get(down.first[std::size_t(k)], horizontal);
        const float* b = cache.get(down.second[std::size_t(k)], horizontal);
        kernels.mix(a, down.w0[std::size_t(k)], b, down.w1[std::size_t(k)], r.width,
                    out.row(r.y + k));
    }
}

}  // namespace tavorix
