// The conversion written once over vectors of TAVORIX_YUYV_BYTES bytes (16: SSE4.1, four pixels a
// vector; 32: AVX2, eight pixels in two 128-bit lanes) and compiled once per instruction set
// (YuyvConversion.cpp, YuyvConversionAvx2.cpp) inside that file's namespace. Everything here has
// internal linkage, so no code compiled for one set can stand in for another's. Every path gives
// the same bytes: the arithmetic is integer throughout.

namespace {

// BT.709 limited-range coefficients in 1/32768 steps. Luma carries the 219/255 range factor,
// chroma 224/255; each chroma row sums to zero so that greys get exactly 128.
constexpr int yB = 2032, yG = 20127, yR = 5983;
constexpr int uB = 14392, uG = -11094, uR = -3298;
constexpr int vB = -1320, vG = -13072, vR = 14392;
// Offsets with rounding: luma is one pixel shifted by 15, chroma the sum of two shifted by 16.
constexpr int lumaOffset = (16 << 15) + (1 << 14);
constexpr int chromaOffset = (128 << 16) + (1 << 15);

uint8_t clampByte(int value) {
    return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Pixels [from, width) of one row, two at a time.
void convertTail(const uint8_t* in, uint8_t* out, int from, int width) {
    for (int x = from; x + 1 < width; x += 2) {
        const uint8_t* p = in + std::size_t(x) * 4;
        uint8_t* q = out + std::size_t(x) * 2;
        const int b0 = p[0], g0 = p[1], r0 = p[2];
        const int b1 = p[4], g1 = p[5], r1 = p[6];
        const int sb = b0 + b1, sg = g0 + g1, sr = r0 + r1;
        q[0] = clampByte((yB * b0 + yG * g0 + yR * r0 + lumaOffset) >> 15);
        q[1] = clampByte((uB * sb + uG * sg + uR * sr + chromaOffset) >> 16);
        q[2] = clampByte((yB * b1 + yG * g1 + yR * r1 + lumaOffset) >> 15);
        q[3] = clampByte((vB * sb + vG * sg + vR * sr + chromaOffset) >> 16);
    }
}

// The integer operations of one width; both sets name them alike but for the prefix.
#if TAVORIX_YUYV_BYTES == 32
typedef __m256i V;
#define TAVORIX_V(operation) _mm256_##operation
inline V load(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const V*>(p));
}
inline void store(uint8_t* p, V v) {
    _mm256_storeu_si256(reinterpret_cast<V*>(p), v);
}
// One pixel's three weights, once for each pixel of a vector.
inline V weights(int b, int g, int r) {
    return _mm256_setr_epi16(b, g, r, 0, b, g, r, 0, b, g, r, 0, b, g, r, 0);
}
// The lanes keep pixels 0–3 and 4–7 of each load apart: one permute restores the order.
inline V inOrder(V packed) {
    return _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0));
}
#else
typedef __m128i V;
#define TAVORIX_V(operation) _mm_##operation
inline V load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const V*>(p));
}
inline void store(uint8_t* p, V v) {
    _mm_storeu_si128(reinterpret_cast<V*>(p), v);
}
inline V weights(int b, int g, int r) {
    return _mm_setr_epi16(b, g, r, 0, b, g, r, 0);
}
inline V inOrder(V packed) {
    return packed;
}
#endif

// Pixels a vector holds, and a step converts (two vectors).
constexpr int vectorPixels = TAVORIX_YUYV_BYTES / 4;
constexpr int stepPixels = 2 * vectorPixels;

// A vector of pixels: their luma sums (32-bit, before offset and shift) and the chroma sums of
// their pairs (per 128-bit lane U01 U23 V01 V23). Pixels widen to 16 bits; one multiply-add per
// pixel pair and a horizontal add give the sums; chroma works on the sums of neighbouring pixels.
inline void sums(V pixels, V& luma, V& chroma) {
    const V zero = TAVORIX_V(set1_epi32)(0);
    const V kY = weights(yB, yG, yR), kU = weights(uB, uG, uR), kV = weights(vB, vG, vR);
    const V lo = TAVORIX_V(unpacklo_epi8)(pixels, zero);  // pixels 0, 1 of each lane
    const V hi = TAVORIX_V(unpackhi_epi8)(pixels, zero);  // pixels 2, 3
    luma = TAVORIX_V(hadd_epi32)(TAVORIX_V(madd_epi16)(lo, kY), TAVORIX_V(madd_epi16)(hi, kY));
    const V pairs =
        TAVORIX_V(add_epi16)(TAVORIX_V(unpacklo_epi64)(lo, hi), TAVORIX_V(unpackhi_epi64)(lo, hi));
    chroma =
        TAVORIX_V(hadd_epi32)(TAVORIX_V(madd_epi16)(pairs, kU), TAVORIX_V(madd_epi16)(pairs, kV));
}

// Whole steps of each row in vectors, the rest in scalar code.
void convertVectors(const uint8_t* in, std::size_t inStride, uint8_t* out, std::size_t outStride,
                    int width, int rows) {
    const V yOffset = TAVORIX_V(set1_epi32)(lumaOffset);
    const V cOffset = TAVORIX_V(set1_epi32)(chromaOffset);
    const int whole = width / stepPixels * stepPixels;

    for (int y = 0; y < rows; ++y) {
        const uint8_t* src = in + y * inStride;
        uint8_t* dst = out + y * outStride;
        for (int x = 0; x < whole; x += stepPixels) {
            V y0, c0, y1, c1;
            sums(load(src + x * 4), y0, c0);
            sums(load(src + (x + vectorPixels) * 4), y1, c1);
            const V luma = TAVORIX_V(packs_epi32)(
                TAVORIX_V(srai_epi32)(TAVORIX_V(add_epi32)(y0, yOffset), 15),
                TAVORIX_V(srai_epi32)(TAVORIX_V(add_epi32)(y1, yOffset), 15));
            // U01 U23 V01 V23 U45 U67 V45 V67 → U01 V01 U23 V23 U45 V45 U67 V67
            V chroma = TAVORIX_V(packs_epi32)(
                TAVORIX_V(srai_epi32)(TAVORIX_V(add_epi32)(c0, cOffset), 16),
                TAVORIX_V(srai_epi32)(TAVORIX_V(add_epi32)(c1, cOffset), 16));
            chroma = TAVORIX_V(shufflehi_epi16)(
                TAVORIX_V(shufflelo_epi16)(chroma, _MM_SHUFFLE(3, 1, 2, 0)),
                _MM_SHUFFLE(3, 1, 2, 0));
            const V packed = TAVORIX_V(packus_epi16)(TAVORIX_V(unpacklo_epi16)(luma, chroma),
                                                     TAVORIX_V(unpackhi_epi16)(luma, chroma));
            store(dst + x * 2, inOrder(packed));
        }
        convertTail(src, dst, whole, width);
    }
}

#undef TAVORIX_V

}  // namespace
