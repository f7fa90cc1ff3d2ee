#include "output/YuyvConversion.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAVORIX_X86 1
#endif

namespace tavorix {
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

void convertScalar(const uint8_t* in, std::size_t inStride, uint8_t* out, std::size_t outStride,
                   int width, int rows) {
    for (int y = 0; y < rows; ++y)
        convertTail(in + y * inStride, out + y * outStride, 0, width);
}

#ifdef TAVORIX_X86

// Four pixels: their luma sums (32-bit, before offset and shift) and the chroma sums of the
// two pairs (U01 U23 V01 V23). Pixels widen to 16 bits; one multiply-add per pixel pair and a
// horizontal add give the sums; chroma works on the sums of neighbouring pixels.
__attribute__((target("sse4.1"))) inline void quad(__m128i pixels, __m128i& luma, __m128i& chroma) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i kY = _mm_setr_epi16(yB, yG, yR, 0, yB, yG, yR, 0);
    const __m128i kU = _mm_setr_epi16(uB, uG, uR, 0, uB, uG, uR, 0);
    const __m128i kV = _mm_setr_epi16(vB, vG, vR, 0, vB, vG, vR, 0);
    const __m128i lo = _mm_unpacklo_epi8(pixels, zero);  // pixels 0, 1
    const __m128i hi = _mm_unpackhi_epi8(pixels, zero);  // pixels 2, 3
    luma = _mm_hadd_epi32(_mm_madd_epi16(lo, kY), _mm_madd_epi16(hi, kY));
    const __m128i pairs = _mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
    chroma = _mm_hadd_epi32(_mm_madd_epi16(pairs, kU), _mm_madd_epi16(pairs, kV));
}

// Eight pixels per step.
__attribute__((target("sse4.1"))) void convertSse41(const uint8_t* in, std::size_t inStride,
                                                    uint8_t* out, std::size_t outStride, int width,
                                                    int rows) {
    const __m128i yOffset = _mm_set1_epi32(lumaOffset);
    const __m128i cOffset = _mm_set1_epi32(chromaOffset);
    const int whole = width & ~7;

    for (int y = 0; y < rows; ++y) {
        const uint8_t* src = in + y * inStride;
        uint8_t* dst = out + y * outStride;
        for (int x = 0; x < whole; x += 8) {
            __m128i y0, c0, y1, c1;
            quad(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 4)), y0, c0);
            quad(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x * 4 + 16)), y1, c1);
            const __m128i luma = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(y0, yOffset), 15),
                                                 _mm_srai_epi32(_mm_add_epi32(y1, yOffset), 15));
            // U01 U23 V01 V23 U45 U67 V45 V67 → U01 V01 U23 V23 U45 V45 U67 V67
            __m128i chroma = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(c0, cOffset), 16),
                                             _mm_srai_epi32(_mm_add_epi32(c1, cOffset), 16));
            chroma = _mm_shufflehi_epi16(_mm_shufflelo_epi16(chroma, _MM_SHUFFLE(3, 1, 2, 0)),
                                         _MM_SHUFFLE(3, 1, 2, 0));
            const __m128i packed = _mm_packus_epi16(_mm_unpacklo_epi16(luma, chroma),
                                                    _mm_unpackhi_epi16(luma, chroma));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x * 2), packed);
        }
        convertTail(src, dst, whole, width);
    }
}

// The same arithmetic on eight pixels in two 128-bit lanes (pixels 0–3 and 4–7).
__attribute__((target("avx2"))) inline void octet(__m256i pixels, __m256i& luma, __m256i& chroma) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i kY =
        _mm256_setr_epi16(yB, yG, yR, 0, yB, yG, yR, 0, yB, yG, yR, 0, yB, yG, yR, 0);
    const __m256i kU =
        _mm256_setr_epi16(uB, uG, uR, 0, uB, uG, uR, 0, uB, uG, uR, 0, uB, uG, uR, 0);
    const __m256i kV =
        _mm256_setr_epi16(vB, vG, vR, 0, vB, vG, vR, 0, vB, vG, vR, 0, vB, vG, vR, 0);
    const __m256i lo = _mm256_unpacklo_epi8(pixels, zero);
    const __m256i hi = _mm256_unpackhi_epi8(pixels, zero);
    luma = _mm256_hadd_epi32(_mm256_madd_epi16(lo, kY), _mm256_madd_epi16(hi, kY));
    const __m256i pairs =
        _mm256_add_epi16(_mm256_unpacklo_epi64(lo, hi), _mm256_unpackhi_epi64(lo, hi));
    chroma = _mm256_hadd_epi32(_mm256_madd_epi16(pairs, kU), _mm256_madd_epi16(pairs, kV));
}

// Sixteen pixels per step. The lanes keep pixels 0–3 and 4–7 of each load apart, so one final
// permute restores the order.
__attribute__((target("avx2"))) void convertAvx2(const uint8_t* in, std::size_t inStride,
                                                 uint8_t* out, std::size_t outStride, int width,
                                                 int rows) {
    const __m256i yOffset = _mm256_set1_epi32(lumaOffset);
    const __m256i cOffset = _mm256_set1_epi32(chromaOffset);
    const int whole = width & ~15;

    for (int y = 0; y < rows; ++y) {
        const uint8_t* src = in + y * inStride;
        uint8_t* dst = out + y * outStride;
        for (int x = 0; x < whole; x += 16) {
            __m256i y0, c0, y1, c1;
            octet(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x * 4)), y0, c0);
            octet(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x * 4 + 32)), y1, c1);
            const __m256i luma =
                _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(y0, yOffset), 15),
                                   _mm256_srai_epi32(_mm256_add_epi32(y1, yOffset), 15));
            __m256i chroma =
                _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(c0, cOffset), 16),
                                   _mm256_srai_epi32(_mm256_add_epi32(c1, cOffset), 16));
            chroma = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(chroma, _MM_SHUFFLE(3, 1, 2, 0)),
                                            _MM_SHUFFLE(3, 1, 2, 0));
            const __m256i packed = _mm256_packus_epi16(_mm256_unpacklo_epi16(luma, chroma),
                                                       _mm256_unpackhi_epi16(luma, chroma));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x * 2),
                                _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)));
        }
        convertTail(src, dst, whole, width);
    }
}

#endif

}  // namespace

YuyvConversion::Path YuyvConversion::best() {
#ifdef TAVORIX_X86
    static const Path path = __builtin_cpu_supports("avx2")     ? Path::avx2
                             : __builtin_cpu_supports("sse4.1") ? Path::sse41
                                                                : Path::scalar;
    return path;
#else
    return Path::scalar;
#endif
}

std::vector<YuyvConversion::Path> YuyvConversion::supported() {
    std::vector<Path> paths{Path::scalar};
#ifdef TAVORIX_X86
    if (__builtin_cpu_supports("sse4.1"))
        paths.push_back(Path::sse41);
    if (__builtin_cpu_supports("avx2"))
        paths.push_back(Path::avx2);
#endif
    return paths;
}

void YuyvConversion::convert(const uint8_t* bgra, std::size_t bgraStride, uint8_t* yuyv,
                             std::size_t yuyvStride, int width, int rows, Path path) {
    switch (path) {
#ifdef TAVORIX_X86
        case Path::avx2:
            convertAvx2(bgra, bgraStride, yuyv, yuyvStride, width, rows);
            return;
        case Path::sse41:
            convertSse41(bgra, bgraStride, yuyv, yuyvStride, width, rows);
            return;
#endif
        default:
            convertScalar(bgra, bgraStride, yuyv, yuyvStride, width, rows);
    }
}

}  // namespace tavorix
