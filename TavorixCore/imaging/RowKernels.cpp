/*
 * Holds the SSE2 versions of the row kernels and picks the table of kernels the program uses. Each
 * kernel works on one output row through raw pointers and keeps nothing between calls, except that
 * the recursive filter reads and writes a state buffer its caller owns. Float pixels are RGBA with
 * colour multiplied by alpha, and stored pixels are 8-bit BGRA. Callers take the table from
 * best(), which chooses between these functions and the AVX2 ones on first use.
 */
#include "imaging/RowKernels.h"

#include <emmintrin.h>

#include "base/InstructionSet.h"
#include "imaging/PixelConversion.h"

namespace tavorix {

namespace {

// Alpha is blended like the colours. A mask of 0 leaves the background exactly, and 0.25 moves
// each channel a quarter of the way towards the input.
void redMaskBlend(const float* in, const float* bg, const float* mask, int pixels, float* out) {
    for (int i = 0; i < pixels; ++i) {
        const __m128 b = _mm_loadu_ps(bg + i * 4);
        const __m128 s = _mm_loadu_ps(in + i * 4);
        _mm_storeu_ps(out + i * 4,
                      _mm_add_ps(b, _mm_mul_ps(_mm_sub_ps(s, b), _mm_set1_ps(mask[i]))));
    }
}

void sourceOver(const float* in, const float* bg, int pixels, float* out) {
    const __m128 one = _mm_set1_ps(1);
    for (int i = 0; i < pixels; ++i) {
        const __m128 s = _mm_loadu_ps(in + i * 4);
        // The shuffle copies alpha to all four lanes. The input's colour already contains its
        // alpha, so only the background is scaled: an input alpha of 0.25 keeps 0.75 of it.
        const __m128 k = _mm_sub_ps(one, _mm_shuffle_ps(s, s, 0xFF));
        _mm_storeu_ps(out + i * 4, _mm_add_ps(s, _mm_mul_ps(_mm_loadu_ps(bg + i * 4), k)));
    }
}

// The length is in floats, not pixels, so the same kernel serves RGBA rows and single-channel
// masks; up to three floats are left for the plain loop.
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

void weightedSum(const float* const* rows, const float* w, int taps, int floats, float* out) {
    int i = 0;
    for (; i + 4 <= floats; i += 4) {
        // The first row starts the sum, so there must be at least one tap.
        __m128 acc = _mm_mul_ps(_mm_loadu_ps(rows[0] + i), _mm_set1_ps(w[0]));
        for (int k = 1; k < taps; ++k)
            acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(rows[k] + i), _mm_set1_ps(w[k])));
        _mm_storeu_ps(out + i, acc);
    }
    for (; i < floats; ++i) {
        float acc = rows[0][i] * w[0];
        for (int k = 1; k < taps; ++k)
            acc += rows[k][i] * w[k];
        out[i] = acc;
    }
}

void boxSum(const float* source, int pixels, int k, float w, float* out) {
    const __m128 vw = _mm_set1_ps(w);
    for (int i = 0; i < pixels; ++i) {
        // Output pixel i sums source pixels i·k to i·k + k - 1; a weight of 1/k makes that their
        // average. The offset is widened first so that it is not computed in int.
        const float* s = source + std::ptrdiff_t(i) * k * 4;
        __m128 acc = _mm_loadu_ps(s);
        for (int j = 1; j < k; ++j)
            acc = _mm_add_ps(acc, _mm_loadu_ps(s + j * 4));
        _mm_storeu_ps(out + i * 4, _mm_mul_ps(acc, vw));
    }
}

// The taps are indexed by pixel, but the weights hold four floats for each output pixel, one a
// channel, so that they load straight into a register.
void resample4(const float* source, const int* first, const int* second, const float* w0,
               const float* w1, int pixels, float* out) {
    for (int k = 0; k < pixels; ++k) {
        const __m128 a = _mm_loadu_ps(source + first[k] * 4);
        const __m128 b = _mm_loadu_ps(source + second[k] * 4);
        _mm_storeu_ps(out + k * 4, _mm_add_ps(_mm_mul_ps(a, _mm_loadu_ps(w0 + k * 4)),
                                              _mm_mul_ps(b, _mm_loadu_ps(w1 + k * 4))));
    }
}

void enlarge4(const float* source, const float* w0, const float* w1, int pixels, float* out) {
    for (int k = 0; k < pixels; ++k) {
        // Four outputs share a cycle of weights. Phases 0 and 1 lie between source pixels k/4 and
        // k/4 + 1, phases 2 and 3 one pixel further on: output 5 reads pixels 1 and 2, output 6
        // pixels 2 and 3. The source must therefore reach two pixels past k/4.
        const int r = k % 4;
        const float* s = source + (k / 4 + (r >= 2 ? 1 : 0)) * 4;
        _mm_storeu_ps(out + k * 4, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(s), _mm_set1_ps(w0[r])),
                                              _mm_mul_ps(_mm_loadu_ps(s + 4), _mm_set1_ps(w1[r]))));
    }
}

// The unnamed argument is the number of source pixels. It is not needed here, but the AVX2 version
// uses it to bound its wide loads, and both must fit the same table entry.
void resample1(const float* source, int, const int* first, const int* second, const float* w0,
               const float* w1, int pixels, float* out) {
    for (int k = 0; k < pixels; ++k)
        out[k] = source[first[k]] * w0[k] + source[second[k]] * w1[k];
}

// An RGBA pixel with its colour divided by its alpha (0 where alpha is 0), alpha kept.
__m128 unpremultiplied(__m128 v) {
    const __m128 alpha = _mm_shuffle_ps(v, v, 0xFF);
    // Where alpha is 0 the division gives infinity; the comparison mask clears those bits to 0, so
    // no infinity or NaN reaches the colour.
    const __m128 inverse =
        _mm_and_ps(_mm_cmpgt_ps(alpha, _mm_setzero_ps()), _mm_div_ps(_mm_set1_ps(1), alpha));
    const __m128 alphaLane = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    return _mm_or_ps(_mm_andnot_ps(alphaLane, _mm_mul_ps(v, inverse)), _mm_and_ps(alphaLane, v));
}

void colorMatrix(const float* in, const float* m, int pixels, float* out) {
    // The matrix is 20 floats in five groups of four: what input red, green, blue and alpha each
    // add to the four outputs, then a constant for each output.
    const __m128 r = _mm_loadu_ps(m), g = _mm_loadu_ps(m + 4), b = _mm_loadu_ps(m + 8),
                 a = _mm_loadu_ps(m + 12), bias = _mm_loadu_ps(m + 16);
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1);
    const __m128 alphaLane = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    for (int i = 0; i < pixels; ++i) {
        const __m128 c = unpremultiplied(_mm_loadu_ps(in + i * 4));
        __m128 o = _mm_add_ps(bias, _mm_mul_ps(r, _mm_shuffle_ps(c, c, 0x00)));
        o = _mm_add_ps(o, _mm_mul_ps(g, _mm_shuffle_ps(c, c, 0x55)));
        o = _mm_add_ps(o, _mm_mul_ps(b, _mm_shuffle_ps(c, c, 0xAA)));
        o = _mm_add_ps(o, _mm_mul_ps(a, _mm_shuffle_ps(c, c, 0xFF)));
        // Alpha is limited to 0…1 before the colour is multiplied by it again, so the stored
        // colour and alpha agree. The colour itself is not limited here.
        const __m128 oa = _mm_min_ps(_mm_max_ps(_mm_shuffle_ps(o, o, 0xFF), zero), one);
        _mm_storeu_ps(out + i * 4, _mm_or_ps(_mm_andnot_ps(alphaLane, _mm_mul_ps(o, oa)),
                                             _mm_and_ps(alphaLane, oa)));
    }
}

void colorClamp(const float* in, const float* low, const float* high, int pixels, float* out) {
    const __m128 lo = _mm_loadu_ps(low), hi = _mm_loadu_ps(high);
    const __m128 alphaLane = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    for (int i = 0; i < pixels; ++i) {
        // The limits apply to colour divided by alpha. The upper limit is applied last, so it wins
        // if the two cross. The colour is then multiplied by the limited alpha, not the original
        // one.
        const __m128 c = _mm_min_ps(_mm_max_ps(unpremultiplied(_mm_loadu_ps(in + i * 4)), lo), hi);
        const __m128 scaled = _mm_mul_ps(c, _mm_shuffle_ps(c, c, 0xFF));
        _mm_storeu_ps(out + i * 4,
                      _mm_or_ps(_mm_andnot_ps(alphaLane, scaled), _mm_and_ps(alphaLane, c)));
    }
}

constexpr float inv255 = 1.0f / 255.0f;

void mixToBgra(const float* a, float wa, const float* b, float wb, int pixels, std::uint8_t* bgra) {
    float mixed[64 * 4];
    for (int i = 0; i < pixels; i += 64) {
        // Work goes through a stack buffer of 64 pixels, so no row length needs an allocation: 130
        // pixels are done as 64, 64 and 2.
        const int n = pixels - i < 64 ? pixels - i : 64;
        mix(a + i * 4, wa, b + i * 4, wb, n * 4, mixed);
        floatToBgra(mixed, n, bgra + i * 4);
    }
}

inline __m128 storedPixel(const std::uint8_t* p) {
    // Bytes 2, 1, 0 and 3 are picked in turn, which turns BGRA into the RGBA order of the float
    // kernels.
    return _mm_setr_ps(float(p[2]) * inv255, float(p[1]) * inv255, float(p[0]) * inv255,
                       float(p[3]) * inv255);
}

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
        // The mask has one float a pixel, so it advances by i where the pixel rows advance by i *
        // 4.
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
        // The converted background is passed as a mix of itself with weights 1 and 0, which reuses
        // the blend above. With n at most 64 the inner call makes a single pass.
        blendStoredOverMixToBgra(in + i * 4, {b, 1, b, 0},
                                 {mask.a + i, mask.wa, mask.b + i, mask.wb}, n, bgra + i * 4);
    }
}

void resampleBgra(const std::uint8_t* source, int, const int* first, const int* second,
                  const std::int16_t* w0, const std::int16_t* w1, int pixels, std::int16_t* out) {
    // Weights have 15 fraction bits and the result keeps seven. Half of 255 is (32640 · 16384 +
    // 16384) >> 15 = 16320, and two such halves add to 32640, which is 255 · 128. The two weights
    // of a channel must not total more than about 1, or the sum leaves 16 bits.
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

void mixFixedToBgra(const std::int16_t* a, int wa, const std::int16_t* b, int wb, int pixels,
                    std::uint8_t* bgra) {
    for (int i = 0; i < pixels * 4; ++i) {
        // The inputs carry seven fraction bits and the shift removes 20, so weights that total
        // 8192 stand for 1: 32640 · 8192 >> 20 = 255. Adding 1 << 19 rounds to nearest. Only the
        // top is limited, so values and weights must not be negative.
        const int v = (a[i] * wa + b[i] * wb + (1 << 19)) >> 20;
        bgra[i] = std::uint8_t(v > 255 ? 255 : v);
    }
}

void blendColorOverStored(const float* in, const std::uint8_t* bg, const float* mask, int pixels,
                          float* out) {
    // The input is a single colour used for the whole row, so it is loaded once.
    const __m128 s = _mm_loadu_ps(in);
    for (int i = 0; i < pixels; ++i) {
        const __m128 b = storedPixel(bg + i * 4);
        _mm_storeu_ps(out + i * 4,
                      _mm_add_ps(b, _mm_mul_ps(_mm_sub_ps(s, b), _mm_set1_ps(mask[i]))));
    }
}

void blendColorOverStoredBoxSums(const float* in, const std::uint8_t* bg, const RowMix& mask, int k,
                                 float w, int pixels, float* out) {
    const __m128 s = _mm_loadu_ps(in);
    for (int i = 0; i < pixels; ++i) {
        __m128 sum = _mm_setzero_ps();
        for (int j = i * k; j < i * k + k; ++j) {
            const __m128 b = storedPixel(bg + j * 4);
            // The mask is taken at each source pixel and the blend happens before summing;
            // averaging mask and background separately would give a different result where both
            // vary.
            const float m = mask.a[j] * mask.wa + mask.b[j] * mask.wb;
            sum = _mm_add_ps(sum, _mm_add_ps(b, _mm_mul_ps(_mm_sub_ps(s, b), _mm_set1_ps(m))));
        }
        _mm_storeu_ps(out + i * 4, _mm_mul_ps(sum, _mm_set1_ps(w)));
    }
}

// Runs two second-order recursive filters side by side on every lane and sums them. Each output is
// c0 · x[k + 1] + c1 · x[k] less c2 and c3 times that filter's last two outputs. It reads steps +
// 1 input rows, and the length must be a multiple of four because there is no loop for a
// remainder.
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
            // The older output is replaced before the newer one; the other way round both would
            // hold the same value.
            pa2 = pa1;
            pa1 = ya;
            pb2 = pb1;
            pb1 = yb;
            // A null output row skips only the store. The filter still advances, so a caller can
            // run it in without keeping results.
            if (float* o = out[k]) {
                const __m128 sum = _mm_add_ps(ya, yb);
                _mm_storeu_ps(o + i, add ? _mm_add_ps(_mm_loadu_ps(o + i), sum) : sum);
            }
        }
        // The last two outputs of each filter go back to the state, so a following call can
        // continue from there if its first input row is the last one of this call.
        _mm_storeu_ps(sa1 + i, pa1);
        _mm_storeu_ps(sa2 + i, pa2);
        _mm_storeu_ps(sb1 + i, pb1);
        _mm_storeu_ps(sb2 + i, pb2);
    }
}

void quarterBgra(const std::uint8_t* const* rows, int pixels, std::uint8_t* out) {
    for (int i = 0; i < pixels; ++i) {
        for (int c = 0; c < 4; ++c) {
            // Starting at 8 rounds the average of 16 bytes to nearest. Sixteen bytes of 255 give
            // 4088, and 4088 >> 4 is 255, so the result always fits a byte.
            int sum = 8;
            for (int r = 0; r < 4; ++r) {
                const std::uint8_t* p = rows[r] + i * 16 + c;
                sum += p[0] + p[4] + p[8] + p[12];
            }
            out[i * 4 + c] = std::uint8_t(sum >> 4);
        }
    }
}

RowKernels choose() {
    if (processorInstructionSet() == InstructionSet::avx2)
        return avx2RowKernels();
    return sse2RowKernels();
}

}  // namespace

RowKernels sse2RowKernels() {
    // The order must match the fields of RowKernels. Some kernels take the same parameter types,
    // such as sourceOver and colorMatrix, so swapping them would still compile.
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

const RowKernels& RowKernels::best() {
    // A local static is initialised once even when several threads arrive together, so the
    // processor is examined a single time and every caller gets the same table.
    static const RowKernels kernels = choose();
    return kernels;
}

}  // namespace tavorix
