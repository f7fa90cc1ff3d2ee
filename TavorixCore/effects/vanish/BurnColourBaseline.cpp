// The burn's colour for any processor of the baseline build: one pixel, four channels, a vector.
#include <emmintrin.h>

#include "effects/vanish/BurnColour.h"

namespace tavorix {

namespace {

float clamp(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// x where w is 1, y where it is 0.
__m128 blend(__m128 x, __m128 y, float w) {
    return _mm_add_ps(y, _mm_mul_ps(_mm_sub_ps(x, y), _mm_set1_ps(w)));
}

__m128 screen(__m128 s, __m128 b) {
    return _mm_sub_ps(_mm_add_ps(s, b), _mm_mul_ps(s, b));
}

// A light too faint to show a level (the flames and the glow are never negative).
constexpr float faintest = 1e-5f;

void row(const BurnColour::Row& w) {
    const __m128 one = _mm_set1_ps(1), zero = _mm_setzero_ps();
    const __m128 rgb = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 opaque = _mm_setr_ps(0, 0, 0, 1);
    const __m128 charredness = _mm_setr_ps(0.22f, 0.13f, 0.1f, 1);
    const __m128 orange = _mm_setr_ps(1, 0.36f, 0.04f, 1);
    const __m128 yellow = _mm_setr_ps(1, 0.9f, 0.45f, 1);
    const __m128 flameTint = _mm_setr_ps(2.5f, 0.95f, 0.18f, 1);
    const __m128 glowTint = _mm_setr_ps(1.1f, 0.35f, 0.05f, 1);
    const float* f = w.f;
    const float* m = w.m;
    for (int x = 0; x < w.width; ++x) {
        const float keep = clamp(45.0f * f[x] + w.keepBias);
        __m128 v = _mm_loadu_ps(w.q + x * 4);
        if (keep > 0) {
            // Outside the person, and inside it ahead of the bands, the frame is only cut.
            const __m128 r = _mm_loadu_ps(w.r + x * 4);
            const __m128 cut = blend(r, v, keep);
            const float charring = clamp(14.0f * f[x] + w.charBias);
            if (m[x] > 0 && charring < 1) {
                __m128 s = blend(r, _mm_mul_ps(r, charredness), charring);
                s = blend(s, orange, clamp(60.0f * f[x] + w.orangeBias));
                s = blend(s, yellow, clamp(90.0f * f[x] + w.yellowBias));
                v = blend(blend(s, v, keep), cut, m[x]);
            } else {
                v = cut;
            }
        }
        if (w.flames[x] + w.glow[x] > faintest) {
            const __m128 flames = _mm_mul_ps(flameTint, _mm_set1_ps(w.flames[x]));
            const __m128 glow = _mm_mul_ps(glowTint, _mm_set1_ps(w.glow[x]));
            const __m128 light = _mm_add_ps(_mm_min_ps(_mm_max_ps(flames, zero), one),
                                            _mm_min_ps(_mm_max_ps(glow, zero), one));
            v = screen(light, v);
        }
        if (w.embers != nullptr)
            v = screen(_mm_loadu_ps(w.embers + x * 4), v);
        _mm_storeu_ps(w.out + x * 4, _mm_or_ps(_mm_and_ps(v, rgb), opaque));
    }
}

}  // namespace

BurnColour baselineBurnColour() {
    return {row};
}

}  // namespace tavorix
