// The vector words of the row kernels (RowKernelsBody.inl) at one width, TAVORIX_ROW_LANES floats
// a vector: 8 (AVX2 with FMA, two RGBA pixels a vector) or 4 (the baseline set, one). What the
// instruction sets do differently is here and only here: whether a multiply-add rounds once, how
// lanes move between the pixels of a vector, the byte shuffles of stored pixels and fixed point,
// and how the inputs at a row's taps are fetched. Everything has internal linkage.

namespace {

// Inlined whatever their size: a call would spill every vector argument.
#define TAVORIX_ROW_HOT inline __attribute__((always_inline))

constexpr int lanes = TAVORIX_ROW_LANES;
// RGBA pixels a vector, and the vectors of four pixels.
constexpr int pixelsPerVector = lanes / 4;
constexpr int quadVectors = 4 / pixelsPerVector;

// One RGBA pixel, in both sets an SSE register.
using F1 = __m128;

TAVORIX_ROW_HOT F1 load1(const float* p) {
    return _mm_loadu_ps(p);
}

TAVORIX_ROW_HOT void store1(float* p, F1 v) {
    _mm_storeu_ps(p, v);
}

TAVORIX_ROW_HOT F1 splat1(float v) {
    return _mm_set1_ps(v);
}

// A stored BGRA pixel as float RGBA.
TAVORIX_ROW_HOT F1 storedPixel1(const std::uint8_t* p) {
    return _mm_mul_ps(_mm_setr_ps(float(p[2]), float(p[1]), float(p[0]), float(p[3])),
                      _mm_set1_ps(1.0f / 255.0f));
}

#if TAVORIX_ROW_LANES == 8

using F = __m256;
using I = __m256i;

TAVORIX_ROW_HOT F load(const float* p) {
    return _mm256_loadu_ps(p);
}

TAVORIX_ROW_HOT void store(float* p, F v) {
    _mm256_storeu_ps(p, v);
}

TAVORIX_ROW_HOT F splat(float v) {
    return _mm256_set1_ps(v);
}

// a·b + c, rounded once.
TAVORIX_ROW_HOT F madd(F a, F b, F c) {
    return _mm256_fmadd_ps(a, b, c);
}

TAVORIX_ROW_HOT F1 madd1(F1 a, F1 b, F1 c) {
    return _mm_fmadd_ps(a, b, c);
}

// One step of a second-order section, y = c0·v0 + c1·v1 − c2·y′ − c3·y″, ordered so that only the
// last fused step waits for the previous output y′.
TAVORIX_ROW_HOT F sectionOutput(F c0, F c1, F c2, F c3, F v0, F v1, F y1, F y2) {
    return _mm256_fnmadd_ps(c2, y1, _mm256_fmadd_ps(c0, v0, _mm256_fnmadd_ps(c3, y2, c1 * v1)));
}

TAVORIX_ROW_HOT F1 sectionOutput1(F1 c0, F1 c1, F1 c2, F1 c3, F1 v0, F1 v1, F1 y1, F1 y2) {
    return _mm_fnmadd_ps(c2, y1, _mm_fmadd_ps(c0, v0, _mm_fnmadd_ps(c3, y2, c1 * v1)));
}

TAVORIX_ROW_HOT F vmin(F a, F b) {
    return _mm256_min_ps(a, b);
}

TAVORIX_ROW_HOT F vmax(F a, F b) {
    return _mm256_max_ps(a, b);
}

// Channel c of each pixel over the pixel's four lanes.
template <int c>
TAVORIX_ROW_HOT F channel(F v) {
    return _mm256_permute_ps(v, c * 0x55);
}

TAVORIX_ROW_HOT F1 alpha1(F1 v) {
    return _mm_permute_ps(v, 0xFF);
}

// One pixel in every pixel of a vector.
TAVORIX_ROW_HOT F repeated(const float* pixel) {
    return _mm256_broadcast_ps(reinterpret_cast<const __m128*>(pixel));
}

// The pixels source[index[p]], p < pixelsPerVector.
TAVORIX_ROW_HOT F pixelsAt(const float* source, const int* index) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(source + index[0] * 4)),
                                _mm_loadu_ps(source + index[1] * 4), 1);
}

// values[p] over the lanes of pixel p.
TAVORIX_ROW_HOT F perPixel(const float* values) {
    return _mm256_setr_ps(values[0], values[0], values[0], values[0], values[1], values[1],
                          values[1], values[1]);
}

// Four values over the lanes of four pixels: quadVectors vectors.
TAVORIX_ROW_HOT void spread4(const float* values, F* out) {
    const __m256 m = _mm256_castps128_ps256(_mm_loadu_ps(values));
    out[0] = _mm256_permutevar8x32_ps(m, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
    out[1] = _mm256_permutevar8x32_ps(m, _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3));
}

// All ones in the alpha lanes.
TAVORIX_ROW_HOT F alphaLanes() {
    return _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1));
}

// a in the lanes of m, b in the others; m's lanes all ones or all zeros.
TAVORIX_ROW_HOT F select(F m, F a, F b) {
    return _mm256_blendv_ps(b, a, m);
}

// v where test > 0, else 0 (also where test is NaN).
TAVORIX_ROW_HOT F wherePositive(F test, F v) {
    return _mm256_and_ps(_mm256_cmp_ps(test, _mm256_setzero_ps(), _CMP_GT_OQ), v);
}

TAVORIX_ROW_HOT bool allEqual(F a, F b) {
    return _mm256_movemask_ps(_mm256_cmp_ps(a, b, _CMP_EQ_OQ)) == 0xFF;
}

// The sum of the pixels of a vector.
TAVORIX_ROW_HOT F1 pixelSum(F v) {
    return _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
}

// The channel sums of runs of four pixels held in four vectors, a run a pixel of the result:
// pixels (0 1 | 2 3) and (4 5 | 6 7) to (0+2 1+3 | 4+6 5+7), then the halves of each run.
TAVORIX_ROW_HOT F runSums(F h0, F h1, F h2, F h3) {
    const __m256 a = h0 + h1, c = h2 + h3;
    return _mm256_permute2f128_ps(a, c, 0x20) + _mm256_permute2f128_ps(a, c, 0x31);
}

// Four stored BGRA pixels as float RGBA, quadVectors vectors.
TAVORIX_ROW_HOT void loadStored4(const std::uint8_t* s, F* out) {
    const __m256 scale = _mm256_set1_ps(1.0f / 255.0f);
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    const __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), order);
    out[0] = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(v)), scale);
    out[1] = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(v, 8))), scale);
}

// Four float RGBA pixels (quadVectors vectors) stored as BGRA, clamped and rounded. Below zero
// (and NaN) truncates to zero or less, which the unsigned pack takes to 0.
TAVORIX_ROW_HOT void storeBgra4(const F* v, std::uint8_t* d) {
    const __m256 scale = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f);
    const __m256i gather = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    const __m256 a = _mm256_fmadd_ps(v[0], scale, half);
    const __m256 b = _mm256_fmadd_ps(v[1], scale, half);
    const __m256i p16 = _mm256_packs_epi32(_mm256_cvttps_epi32(a), _mm256_cvttps_epi32(b));
    const __m256i p8 = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(p16, p16), gather);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_shuffle_epi8(_mm256_castsi256_si128(p8), order));
}

TAVORIX_ROW_HOT I loadBytes(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

TAVORIX_ROW_HOT void storeBytes(void* p, I v) {
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

// A byte shuffle within each 16 bytes, the same pattern in each.
template <typename... B>
TAVORIX_ROW_HOT I laneBytes(B... b) {
    return _mm256_setr_epi8(char(b)..., char(b)...);
}

TAVORIX_ROW_HOT I shuffleBytes(I v, I order) {
    return _mm256_shuffle_epi8(v, order);
}

TAVORIX_ROW_HOT I splat8(int v) {
    return _mm256_set1_epi8(char(v));
}

TAVORIX_ROW_HOT I splat16(int v) {
    return _mm256_set1_epi16(short(v));
}

TAVORIX_ROW_HOT I splat32(int v) {
    return _mm256_set1_epi32(v);
}

TAVORIX_ROW_HOT I add16(I a, I b) {
    return _mm256_add_epi16(a, b);
}

TAVORIX_ROW_HOT I add32(I a, I b) {
    return _mm256_add_epi32(a, b);
}

template <int n>
TAVORIX_ROW_HOT I shiftLeft16(I v) {
    return _mm256_slli_epi16(v, n);
}

template <int n>
TAVORIX_ROW_HOT I shiftRight16(I v) {
    return _mm256_srli_epi16(v, n);
}

template <int n>
TAVORIX_ROW_HOT I shiftRight32(I v) {
    return _mm256_srai_epi32(v, n);
}

// Each 16 bytes moved down by eight.
TAVORIX_ROW_HOT I laneDown8(I v) {
    return _mm256_srli_si256(v, 8);
}

// Unsigned bytes times signed bytes, added in pairs to 16 bits.
TAVORIX_ROW_HOT I pairProducts8(I a, I b) {
    return _mm256_maddubs_epi16(a, b);
}

// 16-bit products added in pairs to 32 bits.
TAVORIX_ROW_HOT I pairProducts16(I a, I b) {
    return _mm256_madd_epi16(a, b);
}

// (a·b + 2^14) >> 15 of 16-bit lanes.
TAVORIX_ROW_HOT I roundedProducts16(I a, I b) {
    return _mm256_mulhrs_epi16(a, b);
}

// The 16-bit lanes of a and b interleaved, the lower and the upper half of each 16 bytes.
TAVORIX_ROW_HOT I interleaveLow16(I a, I b) {
    return _mm256_unpacklo_epi16(a, b);
}

TAVORIX_ROW_HOT I interleaveHigh16(I a, I b) {
    return _mm256_unpackhi_epi16(a, b);
}

// 32 to 16 bits saturated, per 16 bytes: a's then b's.
TAVORIX_ROW_HOT I narrow32(I a, I b) {
    return _mm256_packs_epi32(a, b);
}

// 16 bits to unsigned bytes saturated, in order: all of a's, then all of b's.
TAVORIX_ROW_HOT I narrow16InOrder(I a, I b) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
}

// The first four bytes of each 16 after 16 bits narrowed to bytes, stored side by side.
TAVORIX_ROW_HOT void storeNarrowedHeads(I v, std::uint8_t* d) {
    const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(v, v),
                                                       _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(packed));
}

TAVORIX_ROW_HOT F toFloats(I v) {
    return _mm256_cvtepi32_ps(v);
}

// The bits of v taken as floats.
TAVORIX_ROW_HOT F asFloats(I v) {
    return _mm256_castsi256_ps(v);
}

// The bytes of the first and the second half of v widened to 16 bits.
TAVORIX_ROW_HOT I widenLow8(I v) {
    return _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v));
}

TAVORIX_ROW_HOT I widenHigh8(I v) {
    return _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1));
}

// The 32-bit inputs at the two taps of outputs k…k + 7. Enlarging, eight outputs read at most
// eight neighbouring inputs: one load and two permutes instead of two gathers. Taps run either
// way; the lowest and highest of the eight are at the ends.
TAVORIX_ROW_HOT void tapInputs(const int* source, int sourcePixels, const int* first,
                               const int* second, int k, I& a, I& b) {
    const __m256i i0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + k));
    const __m256i i1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + k));
    const int lo = first[k] < first[k + 7] ? first[k] : first[k + 7];
    const int hi = second[k] > second[k + 7] ? second[k] : second[k + 7];
    if (hi - lo < 8 && lo + 8 <= sourcePixels) {
        const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + lo));
        const __m256i base = _mm256_set1_epi32(lo);
        a = _mm256_permutevar8x32_epi32(window, _mm256_sub_epi32(i0, base));
        b = _mm256_permutevar8x32_epi32(window, _mm256_sub_epi32(i1, base));
    } else {
        a = _mm256_i32gather_epi32(source, i0, 4);
        b = _mm256_i32gather_epi32(source, i1, 4);
    }
}

#else

using F = __m128;
using I = __m128i;

TAVORIX_ROW_HOT F load(const float* p) {
    return _mm_loadu_ps(p);
}

TAVORIX_ROW_HOT void store(float* p, F v) {
    _mm_storeu_ps(p, v);
}

TAVORIX_ROW_HOT F splat(float v) {
    return _mm_set1_ps(v);
}

// a·b + c, rounded twice: the set has no fused multiply-add.
TAVORIX_ROW_HOT F madd(F a, F b, F c) {
    return _mm_add_ps(_mm_mul_ps(a, b), c);
}

TAVORIX_ROW_HOT F1 madd1(F1 a, F1 b, F1 c) {
    return madd(a, b, c);
}

// One step of a second-order section, y = c0·v0 + c1·v1 − c2·y′ − c3·y″, the inputs' terms and
// the outputs' terms summed apart.
TAVORIX_ROW_HOT F sectionOutput(F c0, F c1, F c2, F c3, F v0, F v1, F y1, F y2) {
    return (c0 * v0 + c1 * v1) - (c2 * y1 + c3 * y2);
}

TAVORIX_ROW_HOT F1 sectionOutput1(F1 c0, F1 c1, F1 c2, F1 c3, F1 v0, F1 v1, F1 y1, F1 y2) {
    return sectionOutput(c0, c1, c2, c3, v0, v1, y1, y2);
}

TAVORIX_ROW_HOT F vmin(F a, F b) {
    return _mm_min_ps(a, b);
}

TAVORIX_ROW_HOT F vmax(F a, F b) {
    return _mm_max_ps(a, b);
}

template <int c>
TAVORIX_ROW_HOT F channel(F v) {
    return _mm_shuffle_ps(v, v, c * 0x55);
}

TAVORIX_ROW_HOT F1 alpha1(F1 v) {
    return channel<3>(v);
}

TAVORIX_ROW_HOT F repeated(const float* pixel) {
    return _mm_loadu_ps(pixel);
}

TAVORIX_ROW_HOT F pixelsAt(const float* source, const int* index) {
    return _mm_loadu_ps(source + index[0] * 4);
}

TAVORIX_ROW_HOT F perPixel(const float* values) {
    return _mm_set1_ps(values[0]);
}

TAVORIX_ROW_HOT void spread4(const float* values, F* out) {
#pragma GCC unroll 4
    for (int p = 0; p < 4; ++p)
        out[p] = _mm_set1_ps(values[p]);
}

TAVORIX_ROW_HOT F alphaLanes() {
    return _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
}

TAVORIX_ROW_HOT F select(F m, F a, F b) {
    return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b));
}

TAVORIX_ROW_HOT F wherePositive(F test, F v) {
    return _mm_and_ps(_mm_cmpgt_ps(test, _mm_setzero_ps()), v);
}

TAVORIX_ROW_HOT bool allEqual(F a, F b) {
    return _mm_movemask_ps(_mm_cmpeq_ps(a, b)) == 0xF;
}

TAVORIX_ROW_HOT F1 pixelSum(F v) {
    return v;
}

// One run of four pixels, one a vector, summed in order.
TAVORIX_ROW_HOT F runSums(F h0, F h1, F h2, F h3) {
    return ((h0 + h1) + h2) + h3;
}

TAVORIX_ROW_HOT void loadStored4(const std::uint8_t* s, F* out) {
    const __m128 scale = _mm_set1_ps(1.0f / 255.0f);
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    const __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), order);
    out[0] = _mm_mul_ps(_mm_cvtepi32_ps(_mm_cvtepu8_epi32(v)), scale);
    out[1] = _mm_mul_ps(_mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_srli_si128(v, 4))), scale);
    out[2] = _mm_mul_ps(_mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_srli_si128(v, 8))), scale);
    out[3] = _mm_mul_ps(_mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_srli_si128(v, 12))), scale);
}

TAVORIX_ROW_HOT void storeBgra4(const F* v, std::uint8_t* d) {
    const __m128 scale = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    __m128i p[4];
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q)
        p[q] = _mm_cvttps_epi32(madd(v[q], scale, half));
    const __m128i p8 = _mm_packus_epi16(_mm_packs_epi32(p[0], p[1]), _mm_packs_epi32(p[2], p[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_shuffle_epi8(p8, order));
}

TAVORIX_ROW_HOT I loadBytes(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

TAVORIX_ROW_HOT void storeBytes(void* p, I v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

template <typename... B>
TAVORIX_ROW_HOT I laneBytes(B... b) {
    return _mm_setr_epi8(char(b)...);
}

TAVORIX_ROW_HOT I shuffleBytes(I v, I order) {
    return _mm_shuffle_epi8(v, order);
}

TAVORIX_ROW_HOT I splat8(int v) {
    return _mm_set1_epi8(char(v));
}

TAVORIX_ROW_HOT I splat16(int v) {
    return _mm_set1_epi16(short(v));
}

TAVORIX_ROW_HOT I splat32(int v) {
    return _mm_set1_epi32(v);
}

TAVORIX_ROW_HOT I add16(I a, I b) {
    return _mm_add_epi16(a, b);
}

TAVORIX_ROW_HOT I add32(I a, I b) {
    return _mm_add_epi32(a, b);
}

template <int n>
TAVORIX_ROW_HOT I shiftLeft16(I v) {
    return _mm_slli_epi16(v, n);
}

template <int n>
TAVORIX_ROW_HOT I shiftRight16(I v) {
    return _mm_srli_epi16(v, n);
}

template <int n>
TAVORIX_ROW_HOT I shiftRight32(I v) {
    return _mm_srai_epi32(v, n);
}

TAVORIX_ROW_HOT I laneDown8(I v) {
    return _mm_srli_si128(v, 8);
}

TAVORIX_ROW_HOT I pairProducts8(I a, I b) {
    return _mm_maddubs_epi16(a, b);
}

TAVORIX_ROW_HOT I pairProducts16(I a, I b) {
    return _mm_madd_epi16(a, b);
}

TAVORIX_ROW_HOT I roundedProducts16(I a, I b) {
    return _mm_mulhrs_epi16(a, b);
}

TAVORIX_ROW_HOT I interleaveLow16(I a, I b) {
    return _mm_unpacklo_epi16(a, b);
}

TAVORIX_ROW_HOT I interleaveHigh16(I a, I b) {
    return _mm_unpackhi_epi16(a, b);
}

TAVORIX_ROW_HOT I narrow32(I a, I b) {
    return _mm_packs_epi32(a, b);
}

TAVORIX_ROW_HOT I narrow16InOrder(I a, I b) {
    return _mm_packus_epi16(a, b);
}

TAVORIX_ROW_HOT void storeNarrowedHeads(I v, std::uint8_t* d) {
    const int head = _mm_cvtsi128_si32(_mm_packus_epi16(v, v));
    __builtin_memcpy(d, &head, 4);
}

TAVORIX_ROW_HOT F toFloats(I v) {
    return _mm_cvtepi32_ps(v);
}

TAVORIX_ROW_HOT F asFloats(I v) {
    return _mm_castsi128_ps(v);
}

TAVORIX_ROW_HOT I widenLow8(I v) {
    return _mm_cvtepu8_epi16(v);
}

TAVORIX_ROW_HOT I widenHigh8(I v) {
    return _mm_cvtepu8_epi16(_mm_srli_si128(v, 8));
}

// The set has neither gathers nor a permute of 32-bit lanes by index: four loads each.
TAVORIX_ROW_HOT void tapInputs(const int* source, int, const int* first, const int* second, int k,
                               I& a, I& b) {
    a = _mm_setr_epi32(source[first[k]], source[first[k + 1]], source[first[k + 2]],
                       source[first[k + 3]]);
    b = _mm_setr_epi32(source[second[k]], source[second[k + 1]], source[second[k + 2]],
                       source[second[k + 3]]);
}

#endif

}  // namespace
