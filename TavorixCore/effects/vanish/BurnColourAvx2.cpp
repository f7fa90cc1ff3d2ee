// The burn's colour for processors with AVX2: two pixels a vector, the per-pixel weights of
// eight pixels worked out together. Everything below the target pragma must not be reached on
// a processor without AVX2; it is plain code of internal linkage.
#include <immintrin.h>

#include "effects/vanish/BurnColour.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace tavorix {

namespace {

__m256 clamped(__m256 v) {
    return _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1));
}

__m256 ramp(__m256 f, float gain, float bias) {
    return clamped(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(gain), f), _mm256_set1_ps(bias)));
}

// x where w is 1, y where it is 0.
__m256 blend(__m256 x, __m256 y, __m256 w) {
    return _mm256_add_ps(y, _mm256_mul_ps(_mm256_sub_ps(x, y), w));
}

__m256 screen(__m256 s, __m256 b) {
    return _mm256_sub_ps(_mm256_add_ps(s, b), _mm256_mul_ps(s, b));
}

__m256 twice(float r, float g, float b, float a) {
    return _mm256_setr_ps(r, g, b, a, r, g, b, a);
}

// A light too faint to show a level (the flames and the glow are never negative).
constexpr float faintest = 1e-5f;

void row(const BurnColour::Row& w) {
    const __m256 one = _mm256_set1_ps(1), zero = _mm256_setzero_ps();
    const __m256 charredness = twice(0.22f, 0.13f, 0.1f, 1);
    const __m256 orange = twice(1, 0.36f, 0.04f, 1);
    const __m256 yellow = twice(1, 0.9f, 0.45f, 1);
    const __m256 flameTint = twice(2.5f, 0.95f, 0.18f, 1);
    const __m256 glowTint = twice(1.1f, 0.35f, 0.05f, 1);
    int x = 0;
    for (; x + 8 <= w.width; x += 8) {
        const __m256 f = _mm256_loadu_ps(w.f + x);
        const __m256 m = _mm256_loadu_ps(w.m + x);
        const __m256 flames = _mm256_loadu_ps(w.flames + x);
        const __m256 glow = _mm256_loadu_ps(w.glow + x);
        const __m256 keep = ramp(f, 45, w.keepBias);
        const __m256 charring = ramp(f, 14, w.charBias);
        const __m256 toOrange = ramp(f, 60, w.orangeBias);
        const __m256 toYellow = ramp(f, 90, w.yellowBias);
        // Where none of the eight burns in bands the frame is only cut; where none is lit, the
        // light is left out.
        const __m256 burning =
            _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(keep, zero, _CMP_GT_OQ),
                                        _mm256_cmp_ps(charring, one, _CMP_LT_OQ)),
                          _mm256_cmp_ps(m, zero, _CMP_GT_OQ));
        const bool bands = _mm256_movemask_ps(burning) != 0;
        const bool lit =
            _mm256_movemask_ps(_mm256_cmp_ps(_mm256_add_ps(flames, glow), _mm256_set1_ps(faintest),
                                             _CMP_GT_OQ)) != 0;
        for (int k = 0; k < 4; ++k) {
            const __m256i pick = _mm256_setr_epi32(2 * k, 2 * k, 2 * k, 2 * k, 2 * k + 1, 2 * k + 1,
                                                   2 * k + 1, 2 * k + 1);
            const int at = (x + 2 * k) * 4;
            const __m256 r = _mm256_loadu_ps(w.r + at);
            const __m256 q = _mm256_loadu_ps(w.q + at);
            const __m256 kept = _mm256_permutevar8x32_ps(keep, pick);
            const __m256 cut = blend(r, q, kept);
            __m256 v = cut;
            if (bands) {
                __m256 s = blend(r, _mm256_mul_ps(r, charredness),
                                 _mm256_permutevar8x32_ps(charring, pick));
                s = blend(s, orange, _mm256_permutevar8x32_ps(toOrange, pick));
                s = blend(s, yellow, _mm256_permutevar8x32_ps(toYellow, pick));
                v = blend(blend(s, q, kept), cut, _mm256_permutevar8x32_ps(m, pick));
            }
            if (lit) {
                const __m256 light = _mm256_add_ps(
                    clamped(_mm256_mul_ps(flameTint, _mm256_permutevar8x32_ps(flames, pick))),
                    clamped(_mm256_mul_ps(glowTint, _mm256_permutevar8x32_ps(glow, pick))));
                v = screen(light, v);
            }
            if (w.embers != nullptr)
                v = screen(_mm256_loadu_ps(w.embers + at), v);
            _mm256_storeu_ps(w.out + at, _mm256_blend_ps(v, one, 0x88));
        }
    }
    if (x < w.width) {
        BurnColour::Row rest = w;
        rest.f += x;
        rest.m += x;
        rest.flames += x;
        rest.glow += x;
        rest.r += x * 4;
        rest.q += x * 4;
        rest.embers = w.embers != nullptr ? w.embers + x * 4 : nullptr;
        rest.out += x * 4;
        rest.width -= x;
        baselineBurnColour().row(rest);
    }
}

}  // namespace

BurnColour avx2BurnColour() {
    return {row};
}

}  // namespace tavorix

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
