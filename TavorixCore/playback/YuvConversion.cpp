#include "playback/YuvConversion.h"

#include <immintrin.h>

namespace tavorix {

namespace {

// BT.709, video range, in units of 1/16384: Y = 16 + yr·R + yg·G + yb·B, U and V likewise
// around 128.
constexpr int shift = 14;
constexpr int yr = 2992, yg = 10064, yb = 1016;
constexpr int ur = -1649, ug = -5547, ub = 7196;
constexpr int vr = 7196, vg = -6536, vb = -660;
constexpr int lumaBias = (16 << shift) + (1 << (shift - 1));
// Chroma works on sums of four pixels: two more bits.
constexpr int chromaBias = (128 << (shift + 2)) + (1 << (shift + 1));

uint8_t luma(const uint8_t* p) {
    return uint8_t((yr * p[2] + yg * p[1] + yb * p[0] + lumaBias) >> shift);
}

// Columns [from, to) of one pair of rows, two pixels at a time.
void convertScalar(const uint8_t* top, const uint8_t* bottom, int from, int to, uint8_t* y0,
                   uint8_t* y1, uint8_t* u, uint8_t* v) {
    for (int x = from; x < to; x += 2) {
        const uint8_t* a = top + 4 * x;
        const uint8_t* b = bottom + 4 * x;
        y0[x] = luma(a);
        y0[x + 1] = luma(a + 4);
        y1[x] = luma(b);
        y1[x + 1] = luma(b + 4);
        const int r = a[2] + a[6] + b[2] + b[6];
        const int g = a[1] + a[5] + b[1] + b[5];
        const int bl = a[0] + a[4] + b[0] + b[4];
        u[x / 2] = uint8_t((ur * r + ug * g + ub * bl + chromaBias) >> (shift + 2));
        v[x / 2] = uint8_t((vr * r + vg * g + vb * bl + chromaBias) >> (shift + 2));
    }
}

// Four pixels of a row (16-bit B, G, R, A in two registers) to four luma bytes.
__attribute__((target("ssse3"))) int lumaOfFour(__m128i low, __m128i high) {
    const __m128i weights = _mm_setr_epi16(yb, yg, yr, 0, yb, yg, yr, 0);
    __m128i sums = _mm_hadd_epi32(_mm_madd_epi16(low, weights), _mm_madd_epi16(high, weights));
    sums = _mm_srai_epi32(_mm_add_epi32(sums, _mm_set1_epi32(lumaBias)), shift);
    const __m128i words = _mm_packs_epi32(sums, sums);
    return _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
}

// The columns that fill whole groups of four pixels, in SSSE3, which every processor of the
// baseline build (x86-64-v2) has; the attribute is for the sanitizer builds, made for any x86-64.
__attribute__((target("ssse3"))) int convertVector(const uint8_t* top, const uint8_t* bottom,
                                                   int width, uint8_t* y0, uint8_t* y1, uint8_t* u,
                                                   uint8_t* v) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i uWeights = _mm_setr_epi16(ub, ug, ur, 0, ub, ug, ur, 0);
    const __m128i vWeights = _mm_setr_epi16(vb, vg, vr, 0, vb, vg, vr, 0);
    const __m128i bias = _mm_set1_epi32(chromaBias);
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 4 * x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 4 * x));
        const __m128i aLow = _mm_unpacklo_epi8(a, zero);
        const __m128i aHigh = _mm_unpackhi_epi8(a, zero);
        const __m128i bLow = _mm_unpacklo_epi8(b, zero);
        const __m128i bHigh = _mm_unpackhi_epi8(b, zero);
        const int topLuma = lumaOfFour(aLow, aHigh);
        const int bottomLuma = lumaOfFour(bLow, bHigh);
        __builtin_memcpy(y0 + x, &topLuma, 4);
        __builtin_memcpy(y1 + x, &bottomLuma, 4);

        // Sums over the two 2 × 2 blocks: columns then pixel pairs.
        const __m128i low = _mm_add_epi16(aLow, bLow);
        const __m128i high = _mm_add_epi16(aHigh, bHigh);
        const __m128i blocks = _mm_unpacklo_epi64(_mm_add_epi16(low, _mm_srli_si128(low, 8)),
                                                  _mm_add_epi16(high, _mm_srli_si128(high, 8)));
        __m128i chroma =
            _mm_hadd_epi32(_mm_madd_epi16(blocks, uWeights), _mm_madd_epi16(blocks, vWeights));
        chroma = _mm_srai_epi32(_mm_add_epi32(chroma, bias), shift + 2);
        const __m128i words = _mm_packs_epi32(chroma, chroma);
        const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));  // u0 u1 v0 v1
        u[x / 2] = uint8_t(bytes);
        u[x / 2 + 1] = uint8_t(bytes >> 8);
        v[x / 2] = uint8_t(bytes >> 16);
        v[x / 2 + 1] = uint8_t(bytes >> 24);
    }
    return x;
}

}  // namespace

void convertBgraToYuv420(const PixelBuffer& source, uint8_t* const planes[3],
                         const int strides[3]) {
    const int width = source.width();
    for (int y = 0; y + 1 < source.height(); y += 2) {
        const uint8_t* top = source.row(y);
        const uint8_t* bottom = source.row(y + 1);
        uint8_t* y0 = planes[0] + std::ptrdiff_t(y) * strides[0];
        uint8_t* y1 = y0 + strides[0];
        uint8_t* u = planes[1] + std::ptrdiff_t(y / 2) * strides[1];
        uint8_t* v = planes[2] + std::ptrdiff_t(y / 2) * strides[2];
        const int done = convertVector(top, bottom, width, y0, y1, u, v);
        convertScalar(top, bottom, done, width, y0, y1, u, v);
    }
}

}  // namespace tavorix
