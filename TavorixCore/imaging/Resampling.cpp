#include "imaging/Resampling.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <vector>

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
        for (int k = 0; k < count; ++k) {
            const double u = s * (begin + k + 0.5) + t - 0.5;
            const double f = std::floor(u);
            const float w = float(u - f);
            const double a = f - lo;
            const auto inside = [&](double i) { return i >= 0 && i < size; };
            const auto index = [&](double i) { return int(std::clamp(i, 0.0, double(size - 1))); };
            first[std::size_t(k)] = index(a);
            second[std::size_t(k)] = index(a + 1);
            w0[std::size_t(k)] = inside(a) ? 1 - w : 0;
            w1[std::size_t(k)] = inside(a + 1) ? w : 0;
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

void mix(const float* a, float wa, const float* b, float wb, int floats, float* out) {
    const __m128 va = _mm_set1_ps(wa), vb = _mm_set1_ps(wb);
    int i = 0;
    for (; i + 4 <= floats; i += 4) {
        _mm_storeu_ps(out + i, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(a + i), va),
                                          _mm_mul_ps(_mm_loadu_ps(b + i), vb)));
    }
    for (; i < floats; ++i)
        out[i] = a[i] * wa + b[i] * wb;
}

}  // namespace

void resampleSeparable(const Tile& source, const Tile& out, double sx, double tx, double sy,
                       double ty) {
    const PixelRect& r = out.rect;
    const Taps across(r.x, r.width, sx, tx, source.rect.x, source.rect.width);
    const Taps down(r.y, r.height, sy, ty, source.rect.y, source.rect.height);
    RowCache<4> cache(down.lowest(), down.highest(), r.width);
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
        mix(a, down.w0[std::size_t(k)], b, down.w1[std::size_t(k)], r.width * 4, out.row(r.y + k));
    }
}

void resampleSeparable(const Plane& source, const Plane& out, double sx, double tx, double sy,
                       double ty) {
    const PixelRect& r = out.rect;
    const Taps across(r.x, r.width, sx, tx, source.rect.x, source.rect.width);
    const Taps down(r.y, r.height, sy, ty, source.rect.y, source.rect.height);
    RowCache<1> cache(down.lowest(), down.highest(), r.width);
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
        mix(a, down.w0[std::size_t(k)], b, down.w1[std::size_t(k)], r.width, out.row(r.y + k));
    }
}

}  // namespace tavorix
