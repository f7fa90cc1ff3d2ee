// The row kernels for any processor of the baseline build, four lanes (one RGBA pixel) a vector:
// the shared body, then the kernels this set does its own way.
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "imaging/PixelConversion.h"
#include "imaging/RowKernels.h"

namespace tavorix {

#define TAVORIX_ROW_LANES 4
#include "imaging/RowKernelsBody.inl"
#undef TAVORIX_ROW_LANES

namespace {

// Adds k neighbouring RGBA pixels channel by channel and scales by w; w = 1 / k gives their
// average. With k = 3, output pixel 2 sums source pixels 6, 7 and 8. The first pixel is loaded
// before the loop, so k must be at least 1.
void boxSum(const float* source, int pixels, int k, float w, float* out) {
    const __m128 vw = _mm_set1_ps(w);
    for (int i = 0; i < pixels; ++i) {
        const float* s = source + std::ptrdiff_t(i) * k * 4;
        __m128 acc = _mm_loadu_ps(s);
        for (int j = 1; j < k; ++j)
            acc = _mm_add_ps(acc, _mm_loadu_ps(s + j * 4));
        _mm_storeu_ps(out + i * 4, _mm_mul_ps(acc, vw));
    }
}

// Handles one float per pixel, not four. Nothing is clamped here, so the indices in first and
// second must already lie inside the source row.
void resample1(const float* source, int, const int* first, const int* second, const float* w0,
               const float* w1, int pixels, float* out) {
    for (int k = 0; k < pixels; ++k)
        out[k] = source[first[k]] * w0[k] + source[second[k]] * w1[k];
}

constexpr float inv255 = 1.0f / 255.0f;

// Goes through a stack buffer of 64 pixels, so the float row between the two steps needs no
// allocation: 150 pixels go as 64, 64 and 22. mix counts floats and floatToBgra counts pixels,
// hence n * 4 and n.
void mixToBgra(const float* a, float wa, const float* b, float wb, int pixels, std::uint8_t* bgra) {
    float mixed[64 * 4];
    for (int i = 0; i < pixels; i += 64) {
        const int n = pixels - i < 64 ? pixels - i : 64;
        mix(a + i * 4, wa, b + i * 4, wb, n * 4, mixed);
        floatToBgra(mixed, n, bgra + i * 4);
    }
}

// Reorders B, G, R, A bytes into R, G, B, A lanes, so that the result can be combined directly
// with the float rows.
inline __m128 storedPixel(const std::uint8_t* p) {
    return _mm_setr_ps(float(p[2]) * inv255, float(p[1]) * inv255, float(p[0]) * inv255,
                       float(p[3]) * inv255);
}

// Each channel, alpha included, moves from the background towards the stored pixel by the mask: 0
// keeps the background, 1 gives the stored pixel, and 0.25 takes 0.2 towards 1.0 as far as 0.4.
void blendStoredOverMix(const std::uint8_t* in, const float* a, float wa, const float* b, float wb,
                        const float* mask, int pixels, float* out) {
    const __m128 va = _mm_set1_ps(wa), vb = _mm_set1_ps(wb);
    for (int i = 0; i < pixels; ++i) {
        const __m128 bg = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(a + i * 4), va),
                                     _mm_mul_ps(_mm_loadu_ps(b + i * 4), vb));
        const __m128 s = storedPixel(in + i * 4);
        _mm_storeu_ps(out + i * 4,
                      _mm_add_ps(bg, _mm_mul_ps(_mm_sub_ps(s, bg), _mm_set1_ps(mask[i]))));
    }
}

void blendStoredOverMixToBgra(const std::uint8_t* in, const RowMix& bg, const RowMix& mask,
                              int pixels, std::uint8_t* bgra) {
    float m[64];
    float blended[64 * 4];
    for (int i = 0; i < pixels; i += 64) {
        const int n = pixels - i < 64 ? pixels - i : 64;
        // The mask has one float per pixel, so it advances by i and mixes n floats, where the
        // background advances by i * 4.
        mix(mask.a + i, mask.wa, mask.b + i, mask.wb, n, m);
        blendStoredOverMix(in + i * 4, bg.a + i * 4, bg.wa, bg.b + i * 4, bg.wb, m, n, blended);
        floatToBgra(blended, n, bgra + i * 4);
    }
}

void blendStoredOverStoredToBgra(const std::uint8_t* in, const std::uint8_t* bg, const RowMix& mask,
                                 int pixels, std::uint8_t* bgra) {
    float b[64 * 4];
    for (int i = 0; i < pixels; i += 64) {
        const int n = pixels - i < 64 ? pixels - i : 64;
        bgraToFloat(bg + i * 4, n, b);
        // The converted row serves as both halves of a mix weighted 1 and 0, which leaves it
        // unchanged. As n is at most 64, the callee's own loop runs once.
        blendStoredOverMixToBgra(in + i * 4, {b, 1, b, 0},
                                 {mask.a + i, mask.wa, mask.b + i, mask.wb}, n, bgra + i * 4);
    }
}

// With 16384 as a weight of one, results are bytes times 64: 200 and 100 at 8192 each give 6400 +
// 3200 = 9600, which is 150 * 64. Weights are held per channel, indices per pixel. The two parts
// must add up to a value that fits 16 signed bits.
void resampleBgra(const std::uint8_t* source, int, const int* first, const int* second,
                  const std::int16_t* w0, const std::int16_t* w1, int pixels, std::int16_t* out) {
    const auto part = [](int v, int w) { return (v * 128 * w + (1 << 14)) >> 15; };
    for (int k = 0; k < pixels; ++k) {
        const std::uint8_t* a = source + first[k] * 4;
        const std::uint8_t* b = source + second[k] * 4;
        for (int c = 0; c < 4; ++c) {
            const int i = k * 4 + c;
            out[i] = std::int16_t(part(a[c], w0[i]) + part(b[c], w1[i]));
        }
    }
}

// Takes the scale of resampleBgra back out: 9600 * 16384 is 150 * 2^20, so the rounded shift by 20
// returns 150. Only the top is limited, so the weighted sum must not be negative.
void mixFixedToBgra(const std::int16_t* a, int wa, const std::int16_t* b, int wb, int pixels,
                    std::uint8_t* bgra) {
    for (int i = 0; i < pixels * 4; ++i) {
        const int v = (a[i] * wa + b[i] * wb + (1 << 19)) >> 20;
        bgra[i] = std::uint8_t(v > 255 ? 255 : v);
    }
}

void blendColorOverStored(const float* in, const std::uint8_t* bg, const float* mask, int pixels,
                          float* out) {
    const __m128 s = _mm_loadu_ps(in);
    for (int i = 0; i < pixels; ++i) {
        const __m128 b = storedPixel(bg + i * 4);
        _mm_storeu_ps(out + i * 4,
                      _mm_add_ps(b, _mm_mul_ps(_mm_sub_ps(s, b), _mm_set1_ps(mask[i]))));
    }
}

// Blends at source resolution and sums afterwards, so each source pixel is weighted by its own
// mask value; with k = 2, output pixel 3 uses pixels 6 and 7 of both bg and mask.
void blendColorOverStoredBoxSums(const float* in, const std::uint8_t* bg, const RowMix& mask, int k,
                                 float w, int pixels, float* out) {
    const __m128 s = _mm_loadu_ps(in);
    for (int i = 0; i < pixels; ++i) {
        __m128 sum = _mm_setzero_ps();
        for (int j = i * k; j < i * k + k; ++j) {
            const __m128 b = storedPixel(bg + j * 4);
            const float m = mask.a[j] * mask.wa + mask.b[j] * mask.wb;
            sum = _mm_add_ps(sum, _mm_add_ps(b, _mm_mul_ps(_mm_sub_ps(s, b), _mm_set1_ps(m))));
        }
        _mm_storeu_ps(out + i * 4, _mm_mul_ps(sum, _mm_set1_ps(w)));
    }
}

// Runs two second-order recursive filters over the same rows and outputs their sum. Each new value
// comes from the current and previous input row and the filter's own last two outputs, which state
// carries from call to call. x must hold steps + 1 rows, and floats must be a multiple of 4, as
// whole vectors are loaded.
void sectionsRun(const float* const* x, float* const* out, int steps, bool add, const float* c,
                 float* state, int floats) {
    const __m128 a0 = _mm_set1_ps(c[0]), a1 = _mm_set1_ps(c[1]), a2 = _mm_set1_ps(c[2]),
                 a3 = _mm_set1_ps(c[3]);
    const __m128 b0 = _mm_set1_ps(c[4]), b1 = _mm_set1_ps(c[5]), b2 = _mm_set1_ps(c[6]),
                 b3 = _mm_set1_ps(c[7]);
    float* sa1 = state;
    float* sa2 = state + floats;
    float* sb1 = state + 2 * floats;
    float* sb2 = state + 3 * floats;
    for (int i = 0; i < floats; i += 4) {
        __m128 pa1 = _mm_loadu_ps(sa1 + i), pa2 = _mm_loadu_ps(sa2 + i);
        __m128 pb1 = _mm_loadu_ps(sb1 + i), pb2 = _mm_loadu_ps(sb2 + i);
        for (int k = 0; k < steps; ++k) {
            const __m128 v0 = _mm_loadu_ps(x[k + 1] + i), v1 = _mm_loadu_ps(x[k] + i);
            const __m128 ya = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(a0, v0), _mm_mul_ps(a1, v1)),
                                         _mm_add_ps(_mm_mul_ps(a2, pa1), _mm_mul_ps(a3, pa2)));
            const __m128 yb = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(b0, v0), _mm_mul_ps(b1, v1)),
                                         _mm_add_ps(_mm_mul_ps(b2, pb1), _mm_mul_ps(b3, pb2)));
            // The last output must move into the older slot before the new one replaces it.
            pa2 = pa1;
            pa1 = ya;
            pb2 = pb1;
            pb1 = yb;
            // A null row drops the output of this step, but the recursion has still advanced.
            if (float* o = out[k]) {
                const __m128 sum = _mm_add_ps(ya, yb);
                _mm_storeu_ps(o + i, add ? _mm_add_ps(_mm_loadu_ps(o + i), sum) : sum);
            }
        }
        _mm_storeu_ps(sa1 + i, pa1);
        _mm_storeu_ps(sa2 + i, pa2);
        _mm_storeu_ps(sb1 + i, pb1);
        _mm_storeu_ps(sb2 + i, pb2);
    }
}

void quarterBgra(const std::uint8_t* const* rows, int pixels, std::uint8_t* out) {
    for (int i = 0; i < pixels; ++i) {
        for (int c = 0; c < 4; ++c) {
            // Half of 16, so that the shift rounds to nearest. Sixteen bytes of 255 make 4080 + 8,
            // and 4088 >> 4 is 255, so the cast cannot overflow.
            int sum = 8;
            for (int r = 0; r < 4; ++r) {
                const std::uint8_t* p = rows[r] + i * 16 + c;
                sum += p[0] + p[4] + p[8] + p[12];
            }
            out[i * 4 + c] = std::uint8_t(sum >> 4);
        }
    }
}

}  // namespace

// The entries are matched by position, so they must follow the member order of RowKernels; two
// kernels of the same signature would swap without a compile error.
RowKernels baselineRowKernels() {
    return {bgraToFloat,
            floatToBgra,
            redMaskBlend,
            sourceOver,
            mix,
            weightedSum,
            boxSum,
            resample4,
            enlarge4,
            resample1,
            colorMatrix,
            colorClamp,
            mixToBgra,
            blendStoredOverMix,
            blendStoredOverMixToBgra,
            blendStoredOverStoredToBgra,
            blendColorOverStored,
            blendColorOverStoredBoxSums,
            sectionsRun,
            resampleBgra,
            mixFixedToBgra,
            quarterBgra};
}

}  // namespace tavorix
