/*
 * Computes a two-colour ramp for any region, without an input. The constructor reduces the two
 * points to a direction scaled so that a pixel's place on the ramp is one dot product, which is
 * clamped to 0…1 and used to mix the colours. evaluate writes four channels a pixel; red writes
 * one float a pixel, four columns at a time with SSE2, and finishes each row with the scalar path.
 */
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>

#include "imaging/memory/Plane.h"
#include "imaging/memory/ScratchPixels.h"
#include "imaging/recipe/ImageNode.h"
#include "imaging/recipe/NodeReader.h"
#include "imaging/values/Color.h"
#include "imaging/values/Point.h"

namespace tavorix {

// A ramp from colour 0 at point 0 to colour 1 at point 1, level across the line between them.
class LinearGradientNode final : public ImageNode {
public:
    LinearGradientNode(Point p0, Color c0, Point p1, Color c1)
        : ImageNode(Operation::linearGradient, Rect::infinite(), {}, Facts::cheap()),
          p0_(p0),
          c0_(c0),
          c1_(c1) {
        const double dx = p1.x - p0.x;
        const double dy = p1.y - p0.y;
        const double length2 = dx * dx + dy * dy;
        // Dividing by the squared length makes the dot product exactly the fraction of the way to
        // point 1: for (0, 0) and (4, 0), ux_ is 4 / 16 = 0.25, so x = 4 gives 1. Coinciding
        // points would divide by zero; with both factors 0, every pixel takes colour 0.
        ux_ = length2 > 0 ? dx / length2 : 0;
        uy_ = length2 > 0 ? dy / length2 : 0;
    }

    PixelRect inputRegion(std::size_t, const PixelRect&) const override { return {}; }

    Tile evaluate(const PixelRect& region, const NodeReader&,
                  const Tile* destination) const override {
        const Tile out = ScratchPixels::output(region, destination);
        const float dr = c1_.r - c0_.r, dg = c1_.g - c0_.g, db = c1_.b - c0_.b, da = c1_.a - c0_.a;
        for (int y = region.y; y < region.maxY(); ++y) {
            float* d = out.row(y);
            // Measured from point 0 to the row's centre, and constant along the row.
            const double py = y + 0.5 - p0_.y;
            for (int x = region.x; x < region.maxX(); ++x, d += 4) {
                const float s = at(x, py);
                d[0] = c0_.r + dr * s;
                d[1] = c0_.g + dg * s;
                d[2] = c0_.b + db * s;
                d[3] = c0_.a + da * s;
            }
        }
        return out;
    }

    // The red channel alone over region into out.
    void red(const PixelRect& region, const Plane& out) const {
        const float dr = c1_.r - c0_.r;
        const __m128d half = _mm_set1_pd(0.5), origin = _mm_set1_pd(p0_.x), ux = _mm_set1_pd(ux_),
                      zero = _mm_setzero_pd(), one = _mm_set1_pd(1);
        const __m128 base = _mm_set1_ps(c0_.r), step = _mm_set1_ps(dr);
        // Two columns a lane pair, in the same double steps as `at`.
        const auto along = [&](int x, __m128d across) {
            // _mm_set_pd takes its high lane first, so column x lands in the low lane. Keep the
            // order of operations in step with the scalar version: the last columns of a row come
            // from there, and different rounding could show where the two meet.
            const __m128d cx = _mm_sub_pd(_mm_add_pd(_mm_set_pd(x + 1, x), half), origin);
            const __m128d t = _mm_add_pd(_mm_mul_pd(cx, ux), across);
            return _mm_cvtpd_ps(_mm_min_pd(_mm_max_pd(t, zero), one));
        };
        for (int y = region.y; y < region.maxY(); ++y) {
            float* d = out.row(y);
            const double py = y + 0.5 - p0_.y;
            const __m128d across = _mm_set1_pd(py * uy_);
            int x = region.x;
            // A width of 10 takes two rounds here for 8 columns and leaves 2 to the loop below.
            for (; x + 4 <= region.maxX(); x += 4, d += 4) {
                // Each call yields two floats in its low half; joining the halves puts columns x …
                // x + 3 in memory order.
                const __m128 s = _mm_movelh_ps(along(x, across), along(x + 2, across));
                _mm_storeu_ps(d, _mm_add_ps(base, _mm_mul_ps(step, s)));
            }
            for (; x < region.maxX(); ++x)
                *d++ = c0_.r + dr * at(x, py);
        }
    }

private:
    // How far along the ramp the centre of column x lies, py above point 0: 0…1.
    float at(int x, double py) const {
        // py already has point 0's y taken off, while x is still an absolute column.
        const double t = (x + 0.5 - p0_.x) * ux_ + py * uy_;
        return float(std::clamp(t, 0.0, 1.0));
    }

    const Point p0_;
    const Color c0_, c1_;
    double ux_ = 0, uy_ = 0;
};

}  // namespace tavorix
