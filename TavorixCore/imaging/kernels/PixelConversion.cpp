/*
 * Converts a row of `count` pixels at a time between 8-bit channels and floats, straight from one
 * caller-supplied buffer into another. The wide loops take blocks of 4 pixels (16 for a gray
 * plane) through widen4, narrow4 or the same steps inline, and a scalar loop then finishes the
 * row, so a block never reaches past `count`. BGRA input and output pass through swapRedBlue or
 * explicit indices, because the interleaved float side has red first. No state is kept between
 * calls, so rows can be converted in any order, and a count of zero touches nothing.
 */
#include "imaging/kernels/PixelConversion.h"

#include <emmintrin.h>

#include <algorithm>

namespace tavorix {

namespace {

// Shared by the wide and scalar loops, so a byte gives the same float whether it falls in a block
// or in the tail.
constexpr float inv255 = 1.0f / 255.0f;

// Adding a half before the truncating cast rounds: 0.5 gives 127.5 + 0.5 = 128. The clamp comes
// first, so the largest value cast is 255.5, which still fits as 255.
inline std::uint8_t toByte(float v) {
    return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Four pixels of 8-bit channels to four float pixels, channel order kept.
inline void widen4(__m128i bytes, __m128 scale, float* out) {
    // Interleaving with zero twice extends each unsigned byte to a 32-bit integer, which the float
    // conversion needs. lo holds pixels 0 and 1, hi pixels 2 and 3, so the four stores follow
    // pixel order.
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_unpacklo_epi8(bytes, zero);
    const __m128i hi = _mm_unpackhi_epi8(bytes, zero);
    _mm_storeu_ps(out + 0, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)), scale));
    _mm_storeu_ps(out + 4, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)), scale));
    _mm_storeu_ps(out + 8, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)), scale));
    _mm_storeu_ps(out + 12, _mm_mul_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)), scale));
}

// Four float pixels to 16 bytes, channel order kept, clamped and rounded.
inline __m128i narrow4(const float* in) {
    const __m128 scale = _mm_set1_ps(255.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 zero = _mm_setzero_ps();
    auto one = [&](const float* p) {
        // Only the lower bound is applied here; the upper one comes from the packing below. With
        // zero as the second operand, a NaN also becomes 0.
        const __m128 v = _mm_max_ps(_mm_mul_ps(_mm_loadu_ps(p), scale), zero);
        return _mm_cvttps_epi32(_mm_add_ps(v, half));
    };
    const __m128i a = one(in), b = one(in + 4), c = one(in + 8), d = one(in + 12);
    // Both packs saturate, which caps the result at 255: an input of 2.0 arrives as 510, passes
    // the 16-bit pack unchanged and leaves the unsigned 8-bit pack as 255. The argument order a,
    // b, c, d keeps the pixels in sequence.
    return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
}

// Swaps the first and third byte of every pixel (BGRA ↔ RGBA).
inline __m128i swapRedBlue(__m128i v) {
    // Read as a little-endian integer, a BGRA pixel is 0xAARRGGBB. The mask keeps alpha and green
    // in place; the rest, 0x00RR00BB, shifted by 16 both ways becomes 0x00BB00RR.
    const __m128i ga = _mm_set1_epi32(int(0xff00ff00u));
    const __m128i rb = _mm_andnot_si128(ga, v);
    const __m128i swapped = _mm_or_si128(_mm_slli_epi32(rb, 16), _mm_srli_epi32(rb, 16));
    return _mm_or_si128(_mm_and_si128(v, ga), swapped);
}

}  // namespace

void bgraToFloat(const std::uint8_t* s, int count, float* d) {
    const __m128 scale = _mm_set1_ps(inv255);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        widen4(swapRedBlue(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4))), scale,
               d + i * 4);
    }
    for (; i < count; ++i) {
        d[i * 4 + 0] = float(s[i * 4 + 2]) * inv255;
        d[i * 4 + 1] = float(s[i * 4 + 1]) * inv255;
        d[i * 4 + 2] = float(s[i * 4 + 0]) * inv255;
        d[i * 4 + 3] = float(s[i * 4 + 3]) * inv255;
    }
}

void rgbaToFloat(const std::uint8_t* s, int count, float* d) {
    const __m128 scale = _mm_set1_ps(inv255);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        widen4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4)), scale, d + i * 4);
    }
    for (; i < count * 4; ++i)
        d[i] = float(s[i]) * inv255;
}

void grayToFloat(const std::uint8_t* s, int count, float* d) {
    for (int i = 0; i < count; ++i, d += 4) {
        const float v = float(s[i]) * inv255;
        d[0] = v;
        d[1] = v;
        d[2] = v;
        // Gray has no alpha, so the pixel is made opaque.
        d[3] = 1;
    }
}

void grayToPlane(const std::uint8_t* s, int count, float* d) {
    const __m128 scale = _mm_set1_ps(inv255);
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i lo = _mm_unpacklo_epi8(bytes, zero), hi = _mm_unpackhi_epi8(bytes, zero);
        // Sixteen gray bytes become four groups of four integers, in source order, so group k
        // lands at d + i + 4k.
        const __m128i words[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero),
                                  _mm_unpacklo_epi16(hi, zero), _mm_unpackhi_epi16(hi, zero)};
        for (int k = 0; k < 4; ++k)
            _mm_storeu_ps(d + i + 4 * k, _mm_mul_ps(_mm_cvtepi32_ps(words[k]), scale));
    }
    for (; i < count; ++i)
        d[i] = float(s[i]) * inv255;
}

void bgraRedToPlane(const std::uint8_t* s, int count, float* d) {
    for (int i = 0; i < count; ++i)
        d[i] = float(s[i * 4 + 2]) * inv255;
}

void bgraToPlanes(const std::uint8_t* s, int count, float* red, float* green, float* blue) {
    const __m128 scale = _mm_set1_ps(inv255);
    const __m128i low = _mm_set1_epi32(0xff);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
        // Each 32-bit lane is one whole pixel, so shifting its channel down to the low byte and
        // masking isolates it: bytes 10, 20, 30, 255 give 30 at shift 16, 20 at shift 8 and 10 at
        // shift 0. Alpha is dropped without dividing the colours by it.
        const auto channel = [&](int shift) {
            return _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, shift), low)), scale);
        };
        _mm_storeu_ps(red + i, channel(16));
        _mm_storeu_ps(green + i, channel(8));
        _mm_storeu_ps(blue + i, channel(0));
    }
    for (; i < count; ++i) {
        red[i] = float(s[i * 4 + 2]) * inv255;
        green[i] = float(s[i * 4 + 1]) * inv255;
        blue[i] = float(s[i * 4 + 0]) * inv255;
    }
}

void floatToBgra(const float* s, int count, std::uint8_t* d) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // The swap is its own inverse, so the helper used for reading BGRA serves for writing it
        // too.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), swapRedBlue(narrow4(s + i * 4)));
    }
    for (; i < count; ++i) {
        d[i * 4 + 0] = toByte(s[i * 4 + 2]);
        d[i * 4 + 1] = toByte(s[i * 4 + 1]);
        d[i * 4 + 2] = toByte(s[i * 4 + 0]);
        d[i * 4 + 3] = toByte(s[i * 4 + 3]);
    }
}

void floatToRgba(const float* s, int count, std::uint8_t* d) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), narrow4(s + i * 4));
    }
    for (; i < count * 4; ++i)
        d[i] = toByte(s[i]);
}

void floatToRgbx(const float* s, int count, std::uint8_t* d) {
    // ORed over the fourth byte of each pixel, this forces 255 whatever alpha the source holds;
    // the colours are written as they are, not divided by alpha.
    const __m128i opaque = _mm_set1_epi32(int(0xff000000u));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4),
                         _mm_or_si128(narrow4(s + i * 4), opaque));
    }
    for (; i < count; ++i) {
        d[i * 4 + 0] = toByte(s[i * 4 + 0]);
        d[i * 4 + 1] = toByte(s[i * 4 + 1]);
        d[i * 4 + 2] = toByte(s[i * 4 + 2]);
        d[i * 4 + 3] = 255;
    }
}

void floatRedToGray(const float* s, int count, std::uint8_t* d) {
    for (int i = 0; i < count; ++i)
        d[i] = toByte(s[i * 4]);
}

}  // namespace tavorix
