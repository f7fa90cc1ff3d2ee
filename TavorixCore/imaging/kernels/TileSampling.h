/*
 * Blends the four pixels around a point by their distance from it. Points whose four neighbours
 * all lie outside the tile yield zeros early, points well inside take an SSE path, and points on
 * the rim go through a loop that skips the missing neighbours.
 */
#pragma once

#include <xmmintrin.h>

#include <cmath>

#include "imaging/memory/Tile.h"

namespace tavorix {

// Bilinear sample at point (px, py) of the y-up pixel plane, pixel centres at +0.5; pixels
// outside the tile count as transparent.
inline void sampleBilinear(const Tile& tile, double px, double py, float* out) {
    const double u = px - 0.5;
    const double v = py - 0.5;
    const double fu = std::floor(u);
    const double fv = std::floor(v);
    const float wx = float(u - fu);
    const float wy = float(v - fv);
    out[0] = out[1] = out[2] = out[3] = 0;
    // Column x - 1 is still let through, because its right-hand neighbour is in the tile. Testing
    // the doubles first keeps far-off points from reaching the int casts, where an out-of-range
    // value is undefined.
    if (fu < tile.rect.x - 1 || fu >= tile.rect.maxX() || fv < tile.rect.y - 1 ||
        fv >= tile.rect.maxY()) {
        return;
    }
    const int x0 = int(fu);
    const int y0 = int(fv);
    // For px = 2.75 and py = 1.0, wx is 0.25 and wy is 0.5, which gives 0.375, 0.125, 0.375 and
    // 0.125.
    const float weights[4] = {(1 - wx) * (1 - wy), wx * (1 - wy), (1 - wx) * wy, wx * wy};
    if (x0 >= tile.rect.x && x0 + 1 < tile.rect.maxX() && y0 >= tile.rect.y &&
        y0 + 1 < tile.rect.maxY()) {
        // All four inside: the same sum, four channels at once.
        const float* low = tile.at(x0, y0);
        const float* high = tile.at(x0, y0 + 1);
        __m128 sum = _mm_mul_ps(_mm_set1_ps(weights[0]), _mm_loadu_ps(low));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(weights[1]), _mm_loadu_ps(low + 4)));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(weights[2]), _mm_loadu_ps(high)));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(weights[3]), _mm_loadu_ps(high + 4)));
        _mm_storeu_ps(out, sum);
        return;
    }
    const int xs[4] = {x0, x0 + 1, x0, x0 + 1};
    const int ys[4] = {y0, y0, y0 + 1, y0 + 1};
    for (int k = 0; k < 4; ++k) {
        if (xs[k] < tile.rect.x || xs[k] >= tile.rect.maxX() || ys[k] < tile.rect.y ||
            ys[k] >= tile.rect.maxY()) {
            continue;
        }
        const float* p = tile.at(xs[k], ys[k]);
        for (int c = 0; c < 4; ++c)
            out[c] += weights[k] * p[c];
    }
}

}  // namespace tavorix
