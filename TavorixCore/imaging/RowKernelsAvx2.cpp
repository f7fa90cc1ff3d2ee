// AVX2 + FMA versions of the row kernels. Everything below the target pragma is compiled for
// that instruction set and must not be reached on a processor without it: only plain
// functions here (no templates or inline functions of shared headers, whose out-of-line
// copies could be taken by the rest of the program).
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "base/InstructionSetTarget.h"
#include "imaging/RowKernels.h"

// The headers are included above this line so that their own functions keep the program's ordinary
// instruction set. TAVORIX_TARGET_END at the bottom closes the region.
TAVORIX_TARGET_BEGIN("avx2,fma")

namespace tavorix {

namespace {

void bgraToFloat(const std::uint8_t* s, int pixels, float* d) {
    const __m256 scale = _mm256_set1_ps(1.0f / 255.0f);
    // Swaps bytes 0 and 2 of each pixel, turning BGRA into RGBA; alpha stays at byte 3.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        const __m128i v =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4)), order);
        const __m256 lo = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(v));
        // The widening takes only the low eight bytes, two pixels, so the upper two pixels are
        // first shifted down.
        const __m256 hi = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(v, 8)));
        _mm256_storeu_ps(d + i * 4, _mm256_mul_ps(lo, scale));
        _mm256_storeu_ps(d + i * 4 + 8, _mm256_mul_ps(hi, scale));
    }
    // Up to three pixels remain. They are read byte by byte, because another 16-byte load would
    // run past the end of the row.
    for (; i < pixels; ++i) {
        d[i * 4 + 0] = float(s[i * 4 + 2]) * (1.0f / 255.0f);
        d[i * 4 + 1] = float(s[i * 4 + 1]) * (1.0f / 255.0f);
        d[i * 4 + 2] = float(s[i * 4 + 0]) * (1.0f / 255.0f);
        d[i * 4 + 3] = float(s[i * 4 + 3]) * (1.0f / 255.0f);
    }
}

std::uint8_t toByte(float v) {
    // Adding a half and then truncating rounds to nearest: 0.5 becomes 128. The limits are tested
    // before the cast, since converting a float that does not fit the byte is undefined.
    const float scaled = v * 255.0f + 0.5f;
    return scaled <= 0 ? 0 : scaled >= 255 ? 255 : std::uint8_t(scaled);
}

void floatToBgra(const float* s, int pixels, std::uint8_t* d) {
    const __m256 scale = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f);
    const __m256 zero = _mm256_setzero_ps();
    const __m256i gather = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        const __m256 a =
            _mm256_max_ps(_mm256_fmadd_ps(_mm256_loadu_ps(s + i * 4), scale, half), zero);
        const __m256 b =
            _mm256_max_ps(_mm256_fmadd_ps(_mm256_loadu_ps(s + i * 4 + 8), scale, half), zero);
        // Packing to 16 bits limits values to the signed range, and packing to bytes then limits
        // them to 0…255. Both packs work inside each 128-bit half, which leaves the pixels in the
        // order 0, 2, 0, 2 | 1, 3, 1, 3. The permute by gather takes words 0, 4, 1 and 5 first,
        // restoring 0, 1, 2, 3 in the low half that is stored.
        const __m256i p16 = _mm256_packs_epi32(_mm256_cvttps_epi32(a), _mm256_cvttps_epi32(b));
        const __m256i p8 = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(p16, p16), gather);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4),
                         _mm_shuffle_epi8(_mm256_castsi256_si128(p8), order));
    }
    for (; i < pixels; ++i) {
        d[i * 4 + 0] = toByte(s[i * 4 + 2]);
        d[i * 4 + 1] = toByte(s[i * 4 + 1]);
        d[i * 4 + 2] = toByte(s[i * 4 + 0]);
        d[i * 4 + 3] = toByte(s[i * 4 + 3]);
    }
}

// Two RGBA pixels with their colour divided by their alpha (0 where alpha is 0), alpha kept.
__m256 unpremultiplied(__m256 v) {
    const __m256 alpha = _mm256_permute_ps(v, 0xFF);
    // The comparison gives all ones where alpha is above 0 and all zeros elsewhere. The bitwise
    // and therefore removes the infinity that dividing by 0 produces.
    const __m256 inverse = _mm256_and_ps(_mm256_cmp_ps(alpha, _mm256_setzero_ps(), _CMP_GT_OQ),
                                         _mm256_div_ps(_mm256_set1_ps(1), alpha));
    const __m256 alphaLane = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1));
    // The blend takes alpha from v untouched, so it does not become alpha times its own inverse.
    return _mm256_blendv_ps(_mm256_mul_ps(v, inverse), v, alphaLane);
}

// `pixel2` over RGBA pixels two at a time, an odd last one through a padded pair.
template <typename Pixel2>
void eachPair(const float* in, int pixels, float* out, Pixel2 pixel2) {
    int i = 0;
    for (; i + 2 <= pixels; i += 2)
        _mm256_storeu_ps(out + i * 4, pixel2(_mm256_loadu_ps(in + i * 4)));
    if (i < pixels) {
        // Only the four floats of the last pixel are read and written, so neither row needs
        // padding. The second pixel is zeros, which the function processes like any other, and its
        // result is dropped.
        float pair[8] = {};
        for (int c = 0; c < 4; ++c)
            pair[c] = in[i * 4 + c];
        _mm256_storeu_ps(pair, pixel2(_mm256_loadu_ps(pair)));
        for (int c = 0; c < 4; ++c)
            out[i * 4 + c] = pair[c];
    }
}

void colorMatrix(const float* in, const float* m, int pixels, float* out) {
    const auto column = [&](int k) {
        // Each group of four matrix floats is repeated in both halves of the register, so that one
        // multiply serves two pixels.
        return _mm256_broadcast_ps(reinterpret_cast<const __m128*>(m + k * 4));
    };
    const __m256 r = column(0), g = column(1), b = column(2), a = column(3), bias = column(4);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1);
    const __m256 alphaLane = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1));
    const auto pixel2 = [&](__m256 v) {
        const __m256 c = unpremultiplied(v);
        // Each permute spreads one input channel over its own pixel's four lanes, and the matching
        // column says how much of it goes to each output channel. The constants start the sum.
        __m256 o = _mm256_fmadd_ps(r, _mm256_permute_ps(c, 0x00), bias);
        o = _mm256_fmadd_ps(g, _mm256_permute_ps(c, 0x55), o);
        o = _mm256_fmadd_ps(b, _mm256_permute_ps(c, 0xAA), o);
        o = _mm256_fmadd_ps(a, _mm256_permute_ps(c, 0xFF), o);
        // The new alpha is limited to 0…1 and then used both as the stored alpha and as the factor
        // for the colour. An output alpha of 1.5 thus stores 1 and leaves the colour unscaled.
        const __m256 oa = _mm256_min_ps(_mm256_max_ps(_mm256_permute_ps(o, 0xFF), zero), one);
        return _mm256_blendv_ps(_mm256_mul_ps(o, oa), oa, alphaLane);
    };
    eachPair(in, pixels, out, pixel2);
}

void colorClamp(const float* in, const float* low, const float* high, int pixels, float* out) {
    const __m256 lo = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(low));
    const __m256 hi = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(high));
    const __m256 alphaLane = _mm256_castsi256_ps(_mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1));
    const auto pixel2 = [&](__m256 v) {
        // Limits are compared with the colour before multiplication by alpha. Alpha has limits of
        // its own in the fourth lane, and its limited value scales the colour below.
        const __m256 c = _mm256_min_ps(_mm256_max_ps(unpremultiplied(v), lo), hi);
        return _mm256_blendv_ps(_mm256_mul_ps(c, _mm256_permute_ps(c, 0xFF)), c, alphaLane);
    };
    eachPair(in, pixels, out, pixel2);
}

// Four stored BGRA pixels as two registers of two float RGBA pixels each.
void loadStored4(const std::uint8_t* s, __m256& lo, __m256& hi) {
    const __m256 scale = _mm256_set1_ps(1.0f / 255.0f);
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    // Reads 16 bytes at once, so callers must have four whole pixels left in the row.
    const __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), order);
    lo = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(v)), scale);
    hi = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(v, 8))), scale);
}

// Four float RGBA pixels (two registers) stored as BGRA, clamped and rounded.
void storeBgra4(__m256 lo, __m256 hi, std::uint8_t* d) {
    const __m256 scale = _mm256_set1_ps(255.0f), half = _mm256_set1_ps(0.5f);
    const __m256i gather = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m128i order = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    // Below zero truncates to zero or less, which the unsigned pack takes to 0.
    const __m256 a = _mm256_fmadd_ps(lo, scale, half);
    const __m256 b = _mm256_fmadd_ps(hi, scale, half);
    // The same two packs and permute as in floatToBgra. Values above 1 are limited by the packs:
    // 1.2 scales to 306.5, truncates to 306 and is stored as 255.
    const __m256i p16 = _mm256_packs_epi32(_mm256_cvttps_epi32(a), _mm256_cvttps_epi32(b));
    const __m256i p8 = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(p16, p16), gather);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     _mm_shuffle_epi8(_mm256_castsi256_si128(p8), order));
}

// The one-pixel counterpart of storeBgra4 for the ends of rows; it writes exactly four bytes.
void storeBgra1(__m128 v, std::uint8_t* d) {
    float c[4];
    _mm_storeu_ps(c, v);
    d[0] = toByte(c[2]);
    d[1] = toByte(c[1]);
    d[2] = toByte(c[0]);
    d[3] = toByte(c[3]);
}

__m128 storedPixel(const std::uint8_t* p) {
    return _mm_mul_ps(_mm_setr_ps(float(p[2]), float(p[1]), float(p[0]), float(p[3])),
                      _mm_set1_ps(1.0f / 255.0f));
}

// The mask values of four pixels spread over the pixels' channels.
void spreadMask4(const float* mask, __m256& lo, __m256& hi) {
    // The upper half of the widened register is undefined. The permutes use only indices 0 to 3,
    // so they never read it.
    const __m256 m = _mm256_castps128_ps256(_mm_loadu_ps(mask));
    lo = _mm256_permutevar8x32_ps(m, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1));
    hi = _mm256_permutevar8x32_ps(m, _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3));
}

// Mixing and converting happen in registers, so no float row is written in between. The result
// goes straight to bytes, four pixels at a time.
void mixToBgra(const float* a, float wa, const float* b, float wb, int pixels, std::uint8_t* bgra) {
    const __m256 va = _mm256_set1_ps(wa), vb = _mm256_set1_ps(wb);
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        const float* pa = a + i * 4;
        const float* pb = b + i * 4;
        const __m256 lo =
            _mm256_fmadd_ps(_mm256_loadu_ps(pa), va, _mm256_mul_ps(_mm256_loadu_ps(pb), vb));
        const __m256 hi = _mm256_fmadd_ps(_mm256_loadu_ps(pa + 8), va,
                                          _mm256_mul_ps(_mm256_loadu_ps(pb + 8), vb));
        storeBgra4(lo, hi, bgra + i * 4);
    }
    for (; i < pixels; ++i) {
        // The last one to three pixels use the same formula in 128-bit registers, each loading
        // exactly one pixel.
        const __m128 v = _mm_fmadd_ps(_mm_loadu_ps(a + i * 4), _mm_set1_ps(wa),
                                      _mm_mul_ps(_mm_loadu_ps(b + i * 4), _mm_set1_ps(wb)));
        storeBgra1(v, bgra + i * 4);
    }
}

// Four pixels of bg + (in − bg)·mask, in stored, bg = a·wa + b·wb.
void blendStoredOverMix4(const std::uint8_t* in, const float* a, __m256 va, const float* b,
                         __m256 vb, const float* mask, __m256& lo, __m256& hi) {
    const __m256 bg0 =
        _mm256_fmadd_ps(_mm256_loadu_ps(a), va, _mm256_mul_ps(_mm256_loadu_ps(b), vb));
    const __m256 bg1 =
        _mm256_fmadd_ps(_mm256_loadu_ps(a + 8), va, _mm256_mul_ps(_mm256_loadu_ps(b + 8), vb));
    __m256 s0, s1, m0, m1;
    loadStored4(in, s0, s1);
    spreadMask4(mask, m0, m1);
    // Written as background plus difference times mask, so a mask of 0 returns the background
    // exactly and one fused operation finishes the blend.
    lo = _mm256_fmadd_ps(_mm256_sub_ps(s0, bg0), m0, bg0);
    hi = _mm256_fmadd_ps(_mm256_sub_ps(s1, bg1), m1, bg1);
}

// Must compute the same formula as blendStoredOverMix4: it finishes the rows that one starts, and
// a difference would show in the last pixels.
__m128 blendStoredOverMix1(const std::uint8_t* in, const float* a, float wa, const float* b,
                           float wb, float mask) {
    const __m128 bg = _mm_fmadd_ps(_mm_loadu_ps(a), _mm_set1_ps(wa),
                                   _mm_mul_ps(_mm_loadu_ps(b), _mm_set1_ps(wb)));
    return _mm_fmadd_ps(_mm_sub_ps(storedPixel(in), bg), _mm_set1_ps(mask), bg);
}

void blendStoredOverMix(const std::uint8_t* in, const float* a, float wa, const float* b, float wb,
                        const float* mask, int pixels, float* out) {
    const __m256 va = _mm256_set1_ps(wa), vb = _mm256_set1_ps(wb);
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        __m256 lo, hi;
        // Pixel pointers advance by four elements a pixel, bytes in the stored row and floats in
        // the others, while the mask advances by one.
        blendStoredOverMix4(in + i * 4, a + i * 4, va, b + i * 4, vb, mask + i, lo, hi);
        _mm256_storeu_ps(out + i * 4, lo);
        _mm256_storeu_ps(out + i * 4 + 8, hi);
    }
    for (; i < pixels; ++i) {
        _mm_storeu_ps(out + i * 4,
                      blendStoredOverMix1(in + i * 4, a + i * 4, wa, b + i * 4, wb, mask[i]));
    }
}

// How eight mask values stand: all 1 (the input alone shows), all 0 (the background alone), or
// mixed.
enum class Cover { input, background, mixed };
Cover coverOf8(const float* mask) {
    const __m256 m = _mm256_loadu_ps(mask);
    // The comparison is exact and all eight lanes must agree, so a single 0.999 makes the group
    // mixed. NaN equals neither value and also ends up mixed, which is the path that computes the
    // blend.
    if (_mm256_movemask_ps(_mm256_cmp_ps(m, _mm256_set1_ps(1), _CMP_EQ_OQ)) == 0xFF)
        return Cover::input;
    if (_mm256_movemask_ps(_mm256_cmp_ps(m, _mm256_setzero_ps(), _CMP_EQ_OQ)) == 0xFF)
        return Cover::background;
    return Cover::mixed;
}

// Where the mask is 1 or 0 the blend is the input or the background exactly: eight pixels at a
// time, those are copied or converted without the other.
// Eight mask values mixed from their two rows.
void mixMask8(const RowMix& mask, int i, float* m) {
    // Eight floats are read from both mask rows even when one weight is 0, so both pointers must
    // be valid.
    _mm256_storeu_ps(
        m, _mm256_fmadd_ps(_mm256_loadu_ps(mask.a + i), _mm256_set1_ps(mask.wa),
                           _mm256_mul_ps(_mm256_loadu_ps(mask.b + i), _mm256_set1_ps(mask.wb))));
}

void blendStoredOverMixToBgra(const std::uint8_t* in, const RowMix& bg, const RowMix& mask,
                              int pixels, std::uint8_t* bgra) {
    const float* a = bg.a;
    const float* b = bg.b;
    const __m256 va = _mm256_set1_ps(bg.wa), vb = _mm256_set1_ps(bg.wb);
    float m[8];
    int i = 0;
    for (; i + 8 <= pixels; i += 8) {
        mixMask8(mask, i, m);
        // The mask is sorted once for eight pixels, and each case writes all 32 bytes of the
        // group. Rows with large plain areas so avoid converting pixels that do not show.
        switch (coverOf8(m)) {
            case Cover::input:
                // Copying gives the same bytes as converting would: a level n becomes n/255 as a
                // float and rounds back to n.
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(bgra + i * 4),
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i * 4)));
                break;
            case Cover::background:
                // The background still has to be mixed and converted, but the stored input is not
                // read at all.
                for (int j = i; j < i + 8; j += 4) {
                    const float* pa = a + j * 4;
                    const float* pb = b + j * 4;
                    storeBgra4(_mm256_fmadd_ps(_mm256_loadu_ps(pa), va,
                                               _mm256_mul_ps(_mm256_loadu_ps(pb), vb)),
                               _mm256_fmadd_ps(_mm256_loadu_ps(pa + 8), va,
                                               _mm256_mul_ps(_mm256_loadu_ps(pb + 8), vb)),
                               bgra + j * 4);
                }
                break;
            case Cover::mixed:
                for (int j = i; j < i + 8; j += 4) {
                    __m256 lo, hi;
                    // The mask buffer holds only this group of eight, so it is indexed from the
                    // start of the group, while the rows are indexed from their own start.
                    blendStoredOverMix4(in + j * 4, a + j * 4, va, b + j * 4, vb, m + (j - i), lo,
                                        hi);
                    storeBgra4(lo, hi, bgra + j * 4);
                }
                break;
        }
    }
    for (; i < pixels; ++i) {
        // The remaining pixels, at most seven, mix their mask and blend one by one, without
        // sorting by cover.
        const float mi = mask.a[i] * mask.wa + mask.b[i] * mask.wb;
        storeBgra1(blendStoredOverMix1(in + i * 4, a + i * 4, bg.wa, b + i * 4, bg.wb, mi),
                   bgra + i * 4);
    }
}

void blendStoredOverStoredToBgra(const std::uint8_t* in, const std::uint8_t* bg, const RowMix& mask,
                                 int pixels, std::uint8_t* bgra) {
    float m[8];
    int i = 0;
    for (; i + 8 <= pixels; i += 8) {
        mixMask8(mask, i, m);
        const Cover cover = coverOf8(m);
        if (cover != Cover::mixed) {
            // Both sources are stored bytes in the same layout, so a group that shows only one of
            // them is a plain copy of 32 bytes.
            const std::uint8_t* shown = cover == Cover::input ? in : bg;
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(bgra + i * 4),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shown + i * 4)));
            continue;
        }
        for (int j = i; j < i + 8; j += 4) {
            __m256 s0, s1, b0, b1, m0, m1;
            loadStored4(in + j * 4, s0, s1);
            loadStored4(bg + j * 4, b0, b1);
            spreadMask4(m + (j - i), m0, m1);
            // Only mixed groups reach this point: both sources are widened to floats, blended with
            // the spread mask and packed again, four pixels in each pass.
            storeBgra4(_mm256_fmadd_ps(_mm256_sub_ps(s0, b0), m0, b0),
                       _mm256_fmadd_ps(_mm256_sub_ps(s1, b1), m1, b1), bgra + j * 4);
        }
    }
    for (; i < pixels; ++i) {
        const float mi = mask.a[i] * mask.wa + mask.b[i] * mask.wb;
        const __m128 b = storedPixel(bg + i * 4);
        storeBgra1(_mm_fmadd_ps(_mm_sub_ps(storedPixel(in + i * 4), b), _mm_set1_ps(mi), b),
                   bgra + i * 4);
    }
}

// The 32-bit inputs at the two taps of outputs k…k + 7. Enlarging, eight outputs read at most
// eight neighbouring inputs: one load and two permutes instead of two gathers. Taps run either
// way; the lowest and highest of the eight are at the ends.
void tapInputs8(const int* source, int sourcePixels, const int* first, const int* second, int k,
                __m256i& a, __m256i& b) {
    const __m256i i0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + k));
    const __m256i i1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + k));
    const int lo = first[k] < first[k + 7] ? first[k] : first[k + 7];
    const int hi = second[k] > second[k + 7] ? second[k] : second[k + 7];
    // The window covers inputs lo to lo + 7, so every tap must fall inside it and the load must
    // end within the row. With taps from 10 to 14 the spread is 4, and the single load is used if
    // the row has at least 18 inputs.
    if (hi - lo < 8 && lo + 8 <= sourcePixels) {
        const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + lo));
        const __m256i base = _mm256_set1_epi32(lo);
        // The indices become positions inside the window, 0 to 7, which is the range the permute
        // can address.
        a = _mm256_permutevar8x32_epi32(window, _mm256_sub_epi32(i0, base));
        b = _mm256_permutevar8x32_epi32(window, _mm256_sub_epi32(i1, base));
    } else {
        // Reducing steps over inputs, and near the end of the row a full window would not fit. The
        // gathers read just the inputs named, each index counting 4-byte elements.
        a = _mm256_i32gather_epi32(source, i0, 4);
        b = _mm256_i32gather_epi32(source, i1, 4);
    }
}

void resampleBgra(const std::uint8_t* source, int sourcePixels, const int* first, const int* second,
                  const std::int16_t* w0, const std::int16_t* w1, int pixels, std::int16_t* out) {
    int k = 0;
    for (; k + 8 <= pixels; k += 8) {
        __m256i a, b;
        // A stored pixel is four bytes, so it travels as one 32-bit value and its channels stay
        // together until they are widened.
        tapInputs8(reinterpret_cast<const int*>(source), sourcePixels, first, second, k, a, b);
        // Four outputs at a time, their channels widened to 16 bits and scaled by 128.
        const auto part = [&](__m128i v, const std::int16_t* w) {
            // The shift scales a byte by 128, at most 32640, which still fits a signed 16-bit
            // lane. The rounding multiply computes (x · w + 16384) >> 15, the same arithmetic as
            // the plain loop below, so both give identical values.
            return _mm256_mulhrs_epi16(_mm256_slli_epi16(_mm256_cvtepu8_epi16(v), 7),
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w)));
        };
        const int i = k * 4;
        // The low halves hold outputs k to k + 3 and the high halves k + 4 to k + 7. Each half
        // fills sixteen 16-bit values, with one weight for each channel.
        const __m128i a1 = _mm256_extracti128_si256(a, 1), b1 = _mm256_extracti128_si256(b, 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_add_epi16(part(_mm256_castsi256_si128(a), w0 + i),
                                             part(_mm256_castsi256_si128(b), w1 + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 16),
                            _mm256_add_epi16(part(a1, w0 + i + 16), part(b1, w1 + i + 16)));
    }
    for (; k < pixels; ++k) {
        const std::uint8_t* pa = source + first[k] * 4;
        const std::uint8_t* pb = source + second[k] * 4;
        for (int c = 0; c < 4; ++c) {
            const int i = k * 4 + c;
            // Each product is rounded before the two are added. Rounding the sum once would differ
            // from the vector path by a unit in some cases.
            out[i] = std::int16_t(((pa[c] * 128 * w0[i] + (1 << 14)) >> 15) +
                                  ((pb[c] * 128 * w1[i] + (1 << 14)) >> 15));
        }
    }
}

void mixFixedToBgra(const std::int16_t* a, int wa, const std::int16_t* b, int wb, int pixels,
                    std::uint8_t* bgra) {
    // Both weights share one 32-bit lane, wa below and wb above, to match the interleaved values.
    // Each must fit a signed 16-bit number and wa must not be negative, or its sign bits would
    // overwrite wb.
    const __m256i w = _mm256_set1_epi32(int(unsigned(wb) << 16 | unsigned(wa)));
    const __m256i half = _mm256_set1_epi32(1 << 19);
    // Sixteen values of both rows, interleaved, multiplied and added in pairs, in order again.
    const auto mixed16 = [&](const std::int16_t* pa, const std::int16_t* pb) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pa));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pb));
        // Interleaving puts a value of the first row beside the same value of the second, so one
        // multiply-add yields a · wa + b · wb as a 32-bit sum.
        const __m256i lo = _mm256_madd_epi16(_mm256_unpacklo_epi16(x, y), w);
        const __m256i hi = _mm256_madd_epi16(_mm256_unpackhi_epi16(x, y), w);
        // The unpacks split each 128-bit half into low and high parts, and this pack joins them
        // within the same halves, so the order comes out right without a permute.
        return _mm256_packs_epi32(_mm256_srai_epi32(_mm256_add_epi32(lo, half), 20),
                                  _mm256_srai_epi32(_mm256_add_epi32(hi, half), 20));
    };
    int i = 0;
    for (; i + 8 <= pixels; i += 8) {
        const __m256i m0 = mixed16(a + i * 4, b + i * 4);
        const __m256i m1 = mixed16(a + i * 4 + 16, b + i * 4 + 16);
        // Here the pack joins two different registers and leaves their quarters as 0, 2, 1, 3. The
        // permute by 0xD8 swaps the middle two, and the 32 bytes are in row order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(bgra + i * 4),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(m0, m1), 0xD8));
    }
    // From here i counts channels instead of pixels, hence the multiplication by four before the
    // plain loop takes over.
    for (i *= 4; i < pixels * 4; ++i) {
        const int v = (a[i] * wa + b[i] * wb + (1 << 19)) >> 20;
        bgra[i] = std::uint8_t(v > 255 ? 255 : v);
    }
}

void blendColorOverStored(const float* in, const std::uint8_t* bg, const float* mask, int pixels,
                          float* out) {
    // One input colour fills both halves of the register and serves the whole row; only the
    // background and the mask advance.
    const __m256 s = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(in));
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        __m256 b0, b1, m0, m1;
        loadStored4(bg + i * 4, b0, b1);
        spreadMask4(mask + i, m0, m1);
        _mm256_storeu_ps(out + i * 4, _mm256_fmadd_ps(_mm256_sub_ps(s, b0), m0, b0));
        _mm256_storeu_ps(out + i * 4 + 8, _mm256_fmadd_ps(_mm256_sub_ps(s, b1), m1, b1));
    }
    for (; i < pixels; ++i) {
        const __m128 b = storedPixel(bg + i * 4);
        // The low half of the broadcast register is the same colour again, so the last pixels need
        // no separate load.
        _mm_storeu_ps(out + i * 4, _mm_fmadd_ps(_mm_sub_ps(_mm256_castps256_ps128(s), b),
                                                _mm_set1_ps(mask[i]), b));
    }
}

// Runs of four: two runs (eight pixels) a step, every step independent of the last.
// The channel sums (R, G, B, A) of two runs of four stored BGRA pixels, in whole levels: bytes
// of one channel side by side, added in pairs and the pairs in pairs.
__m256 storedRunSums(const std::uint8_t* b) {
    const __m256i order = _mm256_setr_epi8(2, 6, 10, 14, 1, 5, 9, 13, 0, 4, 8, 12, 3, 7, 11, 15, 2,
                                           6, 10, 14, 1, 5, 9, 13, 0, 4, 8, 12, 3, 7, 11, 15);
    const __m256i v =
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)), order);
    // Two bytes add to at most 510 and four to at most 1020, so neither the 16-bit nor the 32-bit
    // step can overflow. Each 128-bit half ends as the four channel sums of one run.
    const __m256i pairs = _mm256_maddubs_epi16(v, _mm256_set1_epi8(1));
    return _mm256_cvtepi32_ps(_mm256_madd_epi16(pairs, _mm256_set1_epi16(1)));
}

int blendColorOverStoredBoxSums4(__m256 s, const std::uint8_t* bg, const RowMix& mask, float w,
                                 int pixels, float* out) {
    const __m256 vw = _mm256_set1_ps(w);
    // Runs all background: their stored sums, scaled to 0…1 and weighted.
    const __m256 stored = _mm256_set1_ps(w / 255.0f);
    // Two runs all input: four times the colour each.
    const __m256 allInput = _mm256_mul_ps(s, _mm256_set1_ps(4 * w));
    int i = 0;
    for (; i + 2 <= pixels; i += 2) {
        const std::uint8_t* b = bg + i * 16;
        float m[8];
        // Two runs of four pixels need eight mask values, so output i starts at mask value 4i and
        // at byte 16i of the background.
        mixMask8(mask, i * 4, m);
        const Cover cover = coverOf8(m);
        if (cover == Cover::input) {
            // Every one of the eight pixels would blend to the colour itself, so the background is
            // not read. With a weight of 0.25 the stored result is simply the colour.
            _mm256_storeu_ps(out + i * 4, allInput);
            continue;
        }
        if (cover == Cover::background) {
            // Sums whole byte levels and scales once. Four reds of 255 add to 1020, and 1020 ·
            // 0.25 / 255 is 1.
            _mm256_storeu_ps(out + i * 4, _mm256_mul_ps(storedRunSums(b), stored));
            continue;
        }
        __m256 b0, b1, b2, b3, m0, m1, m2, m3;
        loadStored4(b, b0, b1);
        loadStored4(b + 16, b2, b3);
        spreadMask4(m, m0, m1);
        spreadMask4(m + 4, m2, m3);
        const __m256 h0 = _mm256_fmadd_ps(_mm256_sub_ps(s, b0), m0, b0);
        const __m256 h1 = _mm256_fmadd_ps(_mm256_sub_ps(s, b1), m1, b1);
        const __m256 h2 = _mm256_fmadd_ps(_mm256_sub_ps(s, b2), m2, b2);
        const __m256 h3 = _mm256_fmadd_ps(_mm256_sub_ps(s, b3), m3, b3);
        // Pixels (0 1 | 2 3) and (4 5 | 6 7) to (0+2 1+3 | 4+6 5+7), then the halves of each run.
        const __m256 a = _mm256_add_ps(h0, h1), c = _mm256_add_ps(h2, h3);
        // The first permute collects the low halves of a and c, the second their high halves.
        // Adding them leaves the total of the first run in the low half and that of the second in
        // the high half.
        const __m256 runs =
            _mm256_add_ps(_mm256_permute2f128_ps(a, c, 0x20), _mm256_permute2f128_ps(a, c, 0x31));
        _mm256_storeu_ps(out + i * 4, _mm256_mul_ps(runs, vw));
    }
    // Tells the caller how many outputs are written. With an odd count the last one is left over.
    return i;
}

void blendColorOverStoredBoxSums(const float* in, const std::uint8_t* bg, const RowMix& mask, int k,
                                 float w, int pixels, float* out) {
    const __m256 s = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(in));
    const __m128 vw = _mm_set1_ps(w);
    // Only runs of four have a fast path. For other lengths the loop below does every output, and
    // for runs of four just the leftover one.
    const int done = k == 4 ? blendColorOverStoredBoxSums4(s, bg, mask, w, pixels, out) : 0;
    for (int i = done; i < pixels; ++i) {
        __m128 total = _mm_setzero_ps();
        for (int j = i * k; j < i * k + k; ++j) {
            const __m128 p = storedPixel(bg + j * 4);
            const float m = mask.a[j] * mask.wa + mask.b[j] * mask.wb;
            // Each pixel is blended with its own mask value before it joins the sum, as in the
            // fast path, and the weight is applied once at the end.
            total = _mm_add_ps(
                total, _mm_fmadd_ps(_mm_sub_ps(_mm256_castps256_ps128(s), p), _mm_set1_ps(m), p));
        }
        _mm_storeu_ps(out + i * 4, _mm_mul_ps(total, vw));
    }
}

void redMaskBlend(const float* in, const float* bg, const float* mask, int pixels, float* out) {
    const __m256i first = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const __m256i second = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        const __m256 m = _mm256_castps128_ps256(_mm_loadu_ps(mask + i));
        // Each permute repeats two mask values four times, so that every channel of a pixel, alpha
        // included, meets the same mask value.
        const __m256 m01 = _mm256_permutevar8x32_ps(m, first);
        const __m256 m23 = _mm256_permutevar8x32_ps(m, second);
        const __m256 b0 = _mm256_loadu_ps(bg + i * 4), b1 = _mm256_loadu_ps(bg + i * 4 + 8);
        const __m256 s0 = _mm256_loadu_ps(in + i * 4), s1 = _mm256_loadu_ps(in + i * 4 + 8);
        _mm256_storeu_ps(out + i * 4, _mm256_fmadd_ps(_mm256_sub_ps(s0, b0), m01, b0));
        _mm256_storeu_ps(out + i * 4 + 8, _mm256_fmadd_ps(_mm256_sub_ps(s1, b1), m23, b1));
    }
    // One to three pixels remain when the length is not a multiple of four; they use the same
    // fused formula in 128-bit registers.
    for (; i < pixels; ++i) {
        const __m128 b = _mm_loadu_ps(bg + i * 4);
        const __m128 s = _mm_loadu_ps(in + i * 4);
        _mm_storeu_ps(out + i * 4, _mm_fmadd_ps(_mm_sub_ps(s, b), _mm_set1_ps(mask[i]), b));
    }
}

void sourceOver(const float* in, const float* bg, int pixels, float* out) {
    const __m256 one = _mm256_set1_ps(1);
    int i = 0;
    for (; i + 2 <= pixels; i += 2) {
        const __m256 s = _mm256_loadu_ps(in + i * 4);
        // The permute works inside each half, so each of the two pixels gets its own alpha: alphas
        // of 0.25 and 1 give factors of 0.75 and 0 for the background.
        const __m256 k = _mm256_sub_ps(one, _mm256_permute_ps(s, 0xFF));
        _mm256_storeu_ps(out + i * 4, _mm256_fmadd_ps(_mm256_loadu_ps(bg + i * 4), k, s));
    }
    // Pixels go in pairs, so at most one is left and no loop is needed.
    if (i < pixels) {
        const __m128 s = _mm_loadu_ps(in + i * 4);
        const __m128 k = _mm_sub_ps(_mm256_castps256_ps128(one), _mm_permute_ps(s, 0xFF));
        _mm_storeu_ps(out + i * 4, _mm_fmadd_ps(_mm_loadu_ps(bg + i * 4), k, s));
    }
}

void mix(const float* a, float wa, const float* b, float wb, int floats, float* out) {
    const __m256 va = _mm256_set1_ps(wa), vb = _mm256_set1_ps(wb);
    int i = 0;
    for (; i + 8 <= floats; i += 8) {
        _mm256_storeu_ps(out + i, _mm256_fmadd_ps(_mm256_loadu_ps(a + i), va,
                                                  _mm256_mul_ps(_mm256_loadu_ps(b + i), vb)));
    }
    // Up to seven floats remain. The length counts floats rather than pixels, so a mask row can
    // end at any position.
    for (; i < floats; ++i)
        out[i] = a[i] * wa + b[i] * wb;
}

void weightedSum(const float* const* rows, const float* w, int taps, int floats, float* out) {
    int i = 0;
    for (; i + 16 <= floats; i += 16) {
        // Two registers cover 16 floats with one pass over the taps, so each weight is broadcast
        // once for both. The first row starts the sums, which requires at least one tap.
        __m256 a = _mm256_mul_ps(_mm256_loadu_ps(rows[0] + i), _mm256_broadcast_ss(w));
        __m256 b = _mm256_mul_ps(_mm256_loadu_ps(rows[0] + i + 8), _mm256_broadcast_ss(w));
        for (int k = 1; k < taps; ++k) {
            const __m256 vw = _mm256_broadcast_ss(w + k);
            a = _mm256_fmadd_ps(_mm256_loadu_ps(rows[k] + i), vw, a);
            b = _mm256_fmadd_ps(_mm256_loadu_ps(rows[k] + i + 8), vw, b);
        }
        _mm256_storeu_ps(out + i, a);
        _mm256_storeu_ps(out + i + 8, b);
    }
    // Up to 15 floats are summed one at a time across the same taps.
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
        const float* s = source + std::ptrdiff_t(i) * k * 4;
        __m256 acc = _mm256_setzero_ps();
        int j = 0;
        // Pixels are added in pairs, the even ones gathering in the low half and the odd ones in
        // the high half. For k = 5 the halves hold 0 + 2 and 1 + 3; they are joined below and
        // pixel 4 is added alone.
        for (; j + 2 <= k; j += 2)
            acc = _mm256_add_ps(acc, _mm256_loadu_ps(s + j * 4));
        __m128 sum = _mm_add_ps(_mm256_castps256_ps128(acc), _mm256_extractf128_ps(acc, 1));
        if (j < k)
            sum = _mm_add_ps(sum, _mm_loadu_ps(s + j * 4));
        _mm_storeu_ps(out + i * 4, _mm_mul_ps(sum, vw));
    }
}

void resample4(const float* source, const int* first, const int* second, const float* w0,
               const float* w1, int pixels, float* out) {
    int k = 0;
    for (; k + 2 <= pixels; k += 2) {
        // The two output pixels may read unrelated source pixels, so each half is loaded
        // separately and joined in one register. The weights are already laid out as four a pixel
        // and load directly.
        const __m256 a =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(source + first[k] * 4)),
                                 _mm_loadu_ps(source + first[k + 1] * 4), 1);
        const __m256 b =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(source + second[k] * 4)),
                                 _mm_loadu_ps(source + second[k + 1] * 4), 1);
        _mm256_storeu_ps(out + k * 4,
                         _mm256_fmadd_ps(a, _mm256_loadu_ps(w0 + k * 4),
                                         _mm256_mul_ps(b, _mm256_loadu_ps(w1 + k * 4))));
    }
    // An odd last pixel is done alone, because a 256-bit load of the weights would reach beyond
    // its four.
    for (; k < pixels; ++k) {
        const __m128 a = _mm_loadu_ps(source + first[k] * 4);
        const __m128 b = _mm_loadu_ps(source + second[k] * 4);
        _mm_storeu_ps(out + k * 4, _mm_fmadd_ps(a, _mm_loadu_ps(w0 + k * 4),
                                                _mm_mul_ps(b, _mm_loadu_ps(w1 + k * 4))));
    }
}

void enlarge4(const float* source, const float* w0, const float* w1, int pixels, float* out) {
    // Phases 0 and 1 in one register, 2 and 3 in another.
    const __m256 a01 = _mm256_setr_ps(w0[0], w0[0], w0[0], w0[0], w0[1], w0[1], w0[1], w0[1]);
    const __m256 b01 = _mm256_setr_ps(w1[0], w1[0], w1[0], w1[0], w1[1], w1[1], w1[1], w1[1]);
    const __m256 a23 = _mm256_setr_ps(w0[2], w0[2], w0[2], w0[2], w0[3], w0[3], w0[3], w0[3]);
    const __m256 b23 = _mm256_setr_ps(w1[2], w1[2], w1[2], w1[2], w1[3], w1[3], w1[3], w1[3]);
    int k = 0;
    for (; k + 4 <= pixels; k += 4) {
        // Four output pixels use up one source pixel of four floats, so k is also the float offset
        // into the source. Outputs 4 to 7 start at float 4, which is pixel 1, and read pixels 1, 2
        // and 3.
        const __m128* s = reinterpret_cast<const __m128*>(source + k);
        const __m256 p0 = _mm256_broadcast_ps(s), p1 = _mm256_broadcast_ps(s + 1),
                     p2 = _mm256_broadcast_ps(s + 2);
        _mm256_storeu_ps(out + k * 4, _mm256_fmadd_ps(p0, a01, _mm256_mul_ps(p1, b01)));
        // Phases 2 and 3 have passed the centre of a source pixel, so their pair moves on by one,
        // from p0 and p1 to p1 and p2.
        _mm256_storeu_ps(out + k * 4 + 8, _mm256_fmadd_ps(p1, a23, _mm256_mul_ps(p2, b23)));
    }
    for (; k < pixels; ++k) {
        const int r = k % 4;
        // The same choice of pair as above, worked out for each pixel: k = 6 has phase 2, so it
        // reads pixels 2 and 3.
        const float* s = source + (k / 4 + (r >= 2 ? 1 : 0)) * 4;
        _mm_storeu_ps(out + k * 4,
                      _mm_fmadd_ps(_mm_loadu_ps(s), _mm_set1_ps(w0[r]),
                                   _mm_mul_ps(_mm_loadu_ps(s + 4), _mm_set1_ps(w1[r]))));
    }
}

void resample1(const float* source, int sourcePixels, const int* first, const int* second,
               const float* w0, const float* w1, int pixels, float* out) {
    int k = 0;
    for (; k + 8 <= pixels; k += 8) {
        __m256i a, b;
        // The floats are fetched as 32-bit patterns, since the helper only moves them, and are
        // cast back without conversion. The number of source pixels stops its window from passing
        // the end of the row.
        tapInputs8(reinterpret_cast<const int*>(source), sourcePixels, first, second, k, a, b);
        _mm256_storeu_ps(out + k, _mm256_fmadd_ps(_mm256_castsi256_ps(a), _mm256_loadu_ps(w0 + k),
                                                  _mm256_mul_ps(_mm256_castsi256_ps(b),
                                                                _mm256_loadu_ps(w1 + k))));
    }
    for (; k < pixels; ++k)
        out[k] = source[first[k]] * w0[k] + source[second[k]] * w1[k];
}

// Sixteen lanes (a cache line) of both sections over all steps, the state in registers. Only
// the newest output of each section is on the chain from step to step; each input row is loaded
// once and kept for the next step.
void sectionsRun16(const float* const* x, float* const* out, int steps, bool add, const float* c,
                   float* state, int floats, int i) {
    const __m256 a0 = _mm256_set1_ps(c[0]), a1 = _mm256_set1_ps(c[1]), a2 = _mm256_set1_ps(c[2]),
                 a3 = _mm256_set1_ps(c[3]);
    const __m256 b0 = _mm256_set1_ps(c[4]), b1 = _mm256_set1_ps(c[5]), b2 = _mm256_set1_ps(c[6]),
                 b3 = _mm256_set1_ps(c[7]);
    // The state is four consecutive rows of the full length: the newer and older output of the
    // first section, then the same two of the second.
    float* s[4] = {state + i, state + floats + i, state + 2 * floats + i, state + 3 * floats + i};
    __m256 pa1[2], pa2[2], pb1[2], pb2[2], previous[2];
    for (int h = 0; h < 2; ++h) {
        pa1[h] = _mm256_loadu_ps(s[0] + h * 8);
        pa2[h] = _mm256_loadu_ps(s[1] + h * 8);
        pb1[h] = _mm256_loadu_ps(s[2] + h * 8);
        pb2[h] = _mm256_loadu_ps(s[3] + h * 8);
        // The first input row is read only here. Every later step gets its earlier input from the
        // register filled by the step before.
        previous[h] = _mm256_loadu_ps(x[0] + i + h * 8);
    }
    for (int k = 0; k < steps; ++k) {
        float* o = out[k];
        const float* next = x[k + 1] + i;
        for (int h = 0; h < 2; ++h) {
            const __m256 v0 = _mm256_loadu_ps(next + h * 8), v1 = previous[h];
            previous[h] = v0;
            // Gathers the terms that do not depend on the newest output, so a step waits for the
            // one before it only in the single multiply-add that follows.
            const __m256 ta =
                _mm256_fmadd_ps(a0, v0, _mm256_fnmadd_ps(a3, pa2[h], _mm256_mul_ps(a1, v1)));
            const __m256 tb =
                _mm256_fmadd_ps(b0, v0, _mm256_fnmadd_ps(b3, pb2[h], _mm256_mul_ps(b1, v1)));
            const __m256 ya = _mm256_fnmadd_ps(a2, pa1[h], ta);
            const __m256 yb = _mm256_fnmadd_ps(b2, pb1[h], tb);
            // The newer output moves to the older place before it is overwritten; in the other
            // order the section would lose its second delay.
            pa2[h] = pa1[h];
            pa1[h] = ya;
            pb2[h] = pb1[h];
            pb1[h] = yb;
            // Steps without an output row still update both sections. With add set, the sum goes
            // on top of what the row already holds, so that row must have been filled before.
            if (o != nullptr) {
                const int j = i + h * 8;
                const __m256 sum = _mm256_add_ps(ya, yb);
                _mm256_storeu_ps(o + j, add ? _mm256_add_ps(_mm256_loadu_ps(o + j), sum) : sum);
            }
        }
    }
    // The registers go back to memory only after the last step, which lets the next call carry on
    // from the same point.
    for (int h = 0; h < 2; ++h) {
        _mm256_storeu_ps(s[0] + h * 8, pa1[h]);
        _mm256_storeu_ps(s[1] + h * 8, pa2[h]);
        _mm256_storeu_ps(s[2] + h * 8, pb1[h]);
        _mm256_storeu_ps(s[3] + h * 8, pb2[h]);
    }
}

// Does the same recurrence for four lanes starting at i, for the part of a row that does not fill
// sixteen. Its terms are grouped like those of sectionsRun16.
void sectionsRun4(const float* const* x, float* const* out, int steps, bool add, const float* c,
                  float* state, int floats, int i) {
    const __m128 a0 = _mm_set1_ps(c[0]), a1 = _mm_set1_ps(c[1]), a2 = _mm_set1_ps(c[2]),
                 a3 = _mm_set1_ps(c[3]);
    const __m128 b0 = _mm_set1_ps(c[4]), b1 = _mm_set1_ps(c[5]), b2 = _mm_set1_ps(c[6]),
                 b3 = _mm_set1_ps(c[7]);
    float* sa1 = state + i;
    float* sa2 = state + floats + i;
    float* sb1 = state + 2 * floats + i;
    float* sb2 = state + 3 * floats + i;
    __m128 pa1 = _mm_loadu_ps(sa1), pa2 = _mm_loadu_ps(sa2);
    __m128 pb1 = _mm_loadu_ps(sb1), pb2 = _mm_loadu_ps(sb2);
    for (int k = 0; k < steps; ++k) {
        // The earlier input row is read again at each step, after the previous output has been
        // stored. An output row must therefore not share memory with an input row that a later
        // step reads.
        const __m128 v0 = _mm_loadu_ps(x[k + 1] + i), v1 = _mm_loadu_ps(x[k] + i);
        const __m128 ya = _mm_fnmadd_ps(
            a2, pa1, _mm_fmadd_ps(a0, v0, _mm_fnmadd_ps(a3, pa2, _mm_mul_ps(a1, v1))));
        const __m128 yb = _mm_fnmadd_ps(
            b2, pb1, _mm_fmadd_ps(b0, v0, _mm_fnmadd_ps(b3, pb2, _mm_mul_ps(b1, v1))));
        pa2 = pa1;
        pa1 = ya;
        pb2 = pb1;
        pb1 = yb;
        if (float* o = out[k]) {
            const __m128 sum = _mm_add_ps(ya, yb);
            _mm_storeu_ps(o + i, add ? _mm_add_ps(_mm_loadu_ps(o + i), sum) : sum);
        }
    }
    _mm_storeu_ps(sa1, pa1);
    _mm_storeu_ps(sa2, pa2);
    _mm_storeu_ps(sb1, pb1);
    _mm_storeu_ps(sb2, pb2);
}

void sectionsRun(const float* const* x, float* const* out, int steps, bool add, const float* c,
                 float* state, int floats) {
    // Lanes do not depend on one another, so a row can be split into columns that each run through
    // all steps. A length of 40 takes two columns of sixteen and two of four; the length must be a
    // multiple of four.
    int i = 0;
    for (; i + 16 <= floats; i += 16)
        sectionsRun16(x, out, steps, add, c, state, floats, i);
    for (; i < floats; i += 4)
        sectionsRun4(x, out, steps, add, c, state, floats, i);
}

void quarterBgra(const std::uint8_t* const* rows, int pixels, std::uint8_t* out) {
    // Each half: pixels 4i … 4i + 3 with the bytes of one channel side by side, so that one
    // multiply-add of pairs sums two pixels a channel.
    const __m256i order = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0,
                                           4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i ones = _mm256_set1_epi8(1);
    const __m256i half = _mm256_set1_epi16(8);
    const __m256i gather = _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0);
    int i = 0;
    for (; i + 2 <= pixels; i += 2) {
        __m256i sum = _mm256_setzero_si256();
        for (int r = 0; r < 4; ++r) {
            const __m256i v = _mm256_shuffle_epi8(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[r] + i * 16)), order);
            // Each row adds two sums of two pixels for every channel, at most 510 each, so four
            // rows stay within 2040 in a 16-bit lane.
            sum = _mm256_add_epi16(sum, _mm256_maddubs_epi16(v, ones));
        }
        // Adds the sums of pixels 2 and 3 of each run to those of pixels 0 and 1. The low four
        // lanes of each half then hold complete totals of 16 bytes, at most 4080; the upper four
        // are not used.
        sum = _mm256_add_epi16(sum, _mm256_srli_si256(sum, 8));
        sum = _mm256_srli_epi16(_mm256_add_epi16(sum, half), 4);
        // After packing, each half has its finished pixel in its first 32-bit word. The permute
        // brings words 0 and 4 together, and the store writes just those eight bytes.
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(sum, sum), gather);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * 4), _mm256_castsi256_si128(packed));
    }
    // An odd last output is summed in plain integers with the same rounding, so it matches the
    // vector result exactly.
    for (; i < pixels; ++i) {
        for (int c = 0; c < 4; ++c) {
            int total = 8;
            for (int r = 0; r < 4; ++r) {
                const std::uint8_t* p = rows[r] + i * 16 + c;
                total += p[0] + p[4] + p[8] + p[12];
            }
            out[i * 4 + c] = std::uint8_t(total >> 4);
        }
    }
}

}  // namespace

RowKernels avx2RowKernels() {
    // Listed in the same order as in sse2RowKernels, since the entries are matched to fields by
    // position. Calling this function only builds the table, but it is itself compiled for AVX2,
    // so the processor must be checked before it is called.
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

TAVORIX_TARGET_END
