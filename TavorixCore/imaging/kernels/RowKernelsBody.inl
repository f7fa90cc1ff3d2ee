// The row kernels (RowKernels), written once over the vector words of RowVectors.inl and
// compiled once per instruction set (RowKernelsBaseline.cpp: 4 lanes, RowKernelsAvx2.cpp: 8)
// inside that file's namespace. A step takes a whole number of vectors (four pixels, or the
// floats of `lanes` pixels); what is left of a row goes pixel by pixel in the same arithmetic.
// A product added to a sum goes through `madd`, one rounding where the set fuses them; the
// scalar remainders are written as the formulas, which the AVX2 build fuses alike. Everything
// here has internal linkage.

#include "imaging/kernels/RowVectors.inl"

namespace {

std::uint8_t toByte(float v) {
    const float scaled = v * 255.0f + 0.5f;
    return scaled <= 0 ? 0 : scaled >= 255 ? 255 : std::uint8_t(scaled);
}

void storeBgra1(F1 v, std::uint8_t* d) {
    float c[4];
    store1(c, v);
    d[0] = toByte(c[2]);
    d[1] = toByte(c[1]);
    d[2] = toByte(c[0]);
    d[3] = toByte(c[3]);
}

void bgraToFloat(const std::uint8_t* s, int pixels, float* d) {
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        F v[quadVectors];
        loadStored4(s + i * 4, v);
#pragma GCC unroll 4
        for (int q = 0; q < quadVectors; ++q)
            store(d + i * 4 + q * lanes, v[q]);
    }
    for (; i < pixels; ++i) {
        d[i * 4 + 0] = float(s[i * 4 + 2]) * (1.0f / 255.0f);
        d[i * 4 + 1] = float(s[i * 4 + 1]) * (1.0f / 255.0f);
        d[i * 4 + 2] = float(s[i * 4 + 0]) * (1.0f / 255.0f);
        d[i * 4 + 3] = float(s[i * 4 + 3]) * (1.0f / 255.0f);
    }
}

void floatToBgra(const float* s, int pixels, std::uint8_t* d) {
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        F v[quadVectors];
#pragma GCC unroll 4
        for (int q = 0; q < quadVectors; ++q)
            v[q] = load(s + i * 4 + q * lanes);
        storeBgra4(v, d + i * 4);
    }
    for (; i < pixels; ++i) {
        d[i * 4 + 0] = toByte(s[i * 4 + 2]);
        d[i * 4 + 1] = toByte(s[i * 4 + 1]);
        d[i * 4 + 2] = toByte(s[i * 4 + 0]);
        d[i * 4 + 3] = toByte(s[i * 4 + 3]);
    }
}

// The pixels of a vector with their colour divided by their alpha (0 where alpha is 0), alpha
// kept.
TAVORIX_ROW_HOT F unpremultiplied(F v) {
    const F alpha = channel<3>(v);
    return select(alphaLanes(), v, v * wherePositive(alpha, splat(1) / alpha));
}

// `pixel` over RGBA pixels a vector at a time, a last part vector through a padded one.
template <typename Pixels>
TAVORIX_ROW_HOT void eachVector(const float* in, int pixels, float* out, Pixels pixel) {
    int i = 0;
    for (; i + pixelsPerVector <= pixels; i += pixelsPerVector)
        store(out + i * 4, pixel(load(in + i * 4)));
    if (i < pixels) {
        float part[lanes] = {};
        for (int c = 0; c < (pixels - i) * 4; ++c)
            part[c] = in[i * 4 + c];
        store(part, pixel(load(part)));
        for (int c = 0; c < (pixels - i) * 4; ++c)
            out[i * 4 + c] = part[c];
    }
}

void colorMatrix(const float* in, const float* m, int pixels, float* out) {
    const F r = repeated(m), g = repeated(m + 4), b = repeated(m + 8), a = repeated(m + 12),
            bias = repeated(m + 16);
    const F zero = splat(0), one = splat(1);
    const F alphaLane = alphaLanes();
    eachVector(in, pixels, out, [&](F v) {
        const F c = unpremultiplied(v);
        F o = madd(r, channel<0>(c), bias);
        o = madd(g, channel<1>(c), o);
        o = madd(b, channel<2>(c), o);
        o = madd(a, channel<3>(c), o);
        const F oa = vmin(vmax(channel<3>(o), zero), one);
        return select(alphaLane, oa, o * oa);
    });
}

void colorClamp(const float* in, const float* low, const float* high, int pixels, float* out) {
    const F lo = repeated(low), hi = repeated(high);
    const F alphaLane = alphaLanes();
    eachVector(in, pixels, out, [&](F v) {
        const F c = vmin(vmax(unpremultiplied(v), lo), hi);
        return select(alphaLane, c, c * channel<3>(c));
    });
}

void mixToBgra(const float* a, float wa, const float* b, float wb, int pixels, std::uint8_t* bgra) {
    const F va = splat(wa), vb = splat(wb);
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        F v[quadVectors];
#pragma GCC unroll 4
        for (int q = 0; q < quadVectors; ++q) {
            const int j = i * 4 + q * lanes;
            v[q] = madd(load(a + j), va, load(b + j) * vb);
        }
        storeBgra4(v, bgra + i * 4);
    }
    for (; i < pixels; ++i) {
        storeBgra1(madd1(load1(a + i * 4), splat1(wa), load1(b + i * 4) * splat1(wb)),
                   bgra + i * 4);
    }
}

// Four pixels of bg + (in − bg)·mask, in stored, bg = a·wa + b·wb.
TAVORIX_ROW_HOT void blendStoredOverMix4(const std::uint8_t* in, const float* a, F va,
                                         const float* b, F vb, const float* mask, F* out) {
    F bg[quadVectors], s[quadVectors], m[quadVectors];
#pragma GCC unroll 4
    for (int q = 0; q < quadVectors; ++q)
        bg[q] = madd(load(a + q * lanes), va, load(b + q * lanes) * vb);
    loadStored4(in, s);
    spread4(mask, m);
#pragma GCC unroll 4
    for (int q = 0; q < quadVectors; ++q)
        out[q] = madd(s[q] - bg[q], m[q], bg[q]);
}

F1 blendStoredOverMix1(const std::uint8_t* in, const float* a, float wa, const float* b, float wb,
                       float mask) {
    const F1 bg = madd1(load1(a), splat1(wa), load1(b) * splat1(wb));
    return madd1(storedPixel1(in) - bg, splat1(mask), bg);
}

void blendStoredOverMix(const std::uint8_t* in, const float* a, float wa, const float* b, float wb,
                        const float* mask, int pixels, float* out) {
    const F va = splat(wa), vb = splat(wb);
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        F v[quadVectors];
        blendStoredOverMix4(in + i * 4, a + i * 4, va, b + i * 4, vb, mask + i, v);
#pragma GCC unroll 4
        for (int q = 0; q < quadVectors; ++q)
            store(out + i * 4 + q * lanes, v[q]);
    }
    for (; i < pixels; ++i)
        store1(out + i * 4, blendStoredOverMix1(in + i * 4, a + i * 4, wa, b + i * 4, wb, mask[i]));
}

// How eight mask values stand: all 1 (the input alone shows), all 0 (the background alone), or
// mixed. Where the mask is 1 or 0 the blend is the input or the background exactly: eight pixels
// at a time, those are copied or converted without the other.
enum class Cover { input, background, mixed };

TAVORIX_ROW_HOT bool all8(const float* mask, float v) {
#pragma GCC unroll 2
    for (int j = 0; j < 8; j += lanes) {
        if (!allEqual(load(mask + j), splat(v)))
            return false;
    }
    return true;
}

TAVORIX_ROW_HOT Cover coverOf8(const float* mask) {
    if (all8(mask, 1))
        return Cover::input;
    if (all8(mask, 0))
        return Cover::background;
    return Cover::mixed;
}

// Eight mask values mixed from their two rows.
TAVORIX_ROW_HOT void mixMask8(const RowMix& mask, int i, float* m) {
#pragma GCC unroll 2
    for (int j = 0; j < 8; j += lanes) {
        store(m + j,
              madd(load(mask.a + i + j), splat(mask.wa), load(mask.b + i + j) * splat(mask.wb)));
    }
}

// 32 bytes copied.
TAVORIX_ROW_HOT void copy32(const std::uint8_t* from, std::uint8_t* to) {
#pragma GCC unroll 2
    for (int j = 0; j < 32; j += lanes * 4)
        storeBytes(to + j, loadBytes(from + j));
}

void blendStoredOverMixToBgra(const std::uint8_t* in, const RowMix& bg, const RowMix& mask,
                              int pixels, std::uint8_t* bgra) {
    const float* a = bg.a;
    const float* b = bg.b;
    const F va = splat(bg.wa), vb = splat(bg.wb);
    float m[8];
    int i = 0;
    for (; i + 8 <= pixels; i += 8) {
        mixMask8(mask, i, m);
        switch (coverOf8(m)) {
            case Cover::input:
                copy32(in + i * 4, bgra + i * 4);
                break;
            case Cover::background:
                for (int j = i; j < i + 8; j += 4) {
                    F v[quadVectors];
#pragma GCC unroll 4
                    for (int q = 0; q < quadVectors; ++q) {
                        const int p = j * 4 + q * lanes;
                        v[q] = madd(load(a + p), va, load(b + p) * vb);
                    }
                    storeBgra4(v, bgra + j * 4);
                }
                break;
            case Cover::mixed:
                for (int j = i; j < i + 8; j += 4) {
                    F v[quadVectors];
                    blendStoredOverMix4(in + j * 4, a + j * 4, va, b + j * 4, vb, m + (j - i), v);
                    storeBgra4(v, bgra + j * 4);
                }
                break;
        }
    }
    for (; i < pixels; ++i) {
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
            copy32((cover == Cover::input ? in : bg) + i * 4, bgra + i * 4);
            continue;
        }
        for (int j = i; j < i + 8; j += 4) {
            F s[quadVectors], b[quadVectors], mm[quadVectors], v[quadVectors];
            loadStored4(in + j * 4, s);
            loadStored4(bg + j * 4, b);
            spread4(m + (j - i), mm);
#pragma GCC unroll 4
            for (int q = 0; q < quadVectors; ++q)
                v[q] = madd(s[q] - b[q], mm[q], b[q]);
            storeBgra4(v, bgra + j * 4);
        }
    }
    for (; i < pixels; ++i) {
        const float mi = mask.a[i] * mask.wa + mask.b[i] * mask.wb;
        const F1 b = storedPixel1(bg + i * 4);
        storeBgra1(madd1(storedPixel1(in + i * 4) - b, splat1(mi), b), bgra + i * 4);
    }
}

void resample1(const float* source, int sourcePixels, const int* first, const int* second,
               const float* w0, const float* w1, int pixels, float* out) {
    int k = 0;
    for (; k + lanes <= pixels; k += lanes) {
        I a, b;
        tapInputs(reinterpret_cast<const int*>(source), sourcePixels, first, second, k, a, b);
        store(out + k, madd(asFloats(a), load(w0 + k), asFloats(b) * load(w1 + k)));
    }
    for (; k < pixels; ++k)
        out[k] = source[first[k]] * w0[k] + source[second[k]] * w1[k];
}

void resampleBgra(const std::uint8_t* source, int sourcePixels, const int* first, const int* second,
                  const std::int16_t* w0, const std::int16_t* w1, int pixels, std::int16_t* out) {
    int k = 0;
    for (; k + lanes <= pixels; k += lanes) {
        I a, b;
        tapInputs(reinterpret_cast<const int*>(source), sourcePixels, first, second, k, a, b);
        // Half the outputs at a time, their channels widened to 16 bits and scaled by 128.
        const auto part = [&](I v, const std::int16_t* w) {
            return roundedProducts16(shiftLeft16<7>(v), loadBytes(w));
        };
        const int i = k * 4;
        storeBytes(out + i, add16(part(widenLow8(a), w0 + i), part(widenLow8(b), w1 + i)));
        storeBytes(out + i + lanes * 2, add16(part(widenHigh8(a), w0 + i + lanes * 2),
                                              part(widenHigh8(b), w1 + i + lanes * 2)));
    }
    for (; k < pixels; ++k) {
        const std::uint8_t* pa = source + first[k] * 4;
        const std::uint8_t* pb = source + second[k] * 4;
        for (int c = 0; c < 4; ++c) {
            const int i = k * 4 + c;
            out[i] = std::int16_t(((pa[c] * 128 * w0[i] + (1 << 14)) >> 15) +
                                  ((pb[c] * 128 * w1[i] + (1 << 14)) >> 15));
        }
    }
}

void mixFixedToBgra(const std::int16_t* a, int wa, const std::int16_t* b, int wb, int pixels,
                    std::uint8_t* bgra) {
    const I w = splat32(int(unsigned(wb) << 16 | unsigned(wa)));
    const I half = splat32(1 << 19);
    // A vector of values of both rows, interleaved, multiplied and added in pairs, in order again.
    const auto mixed = [&](const std::int16_t* pa, const std::int16_t* pb) {
        const I x = loadBytes(pa), y = loadBytes(pb);
        const I lo = pairProducts16(interleaveLow16(x, y), w);
        const I hi = pairProducts16(interleaveHigh16(x, y), w);
        return narrow32(shiftRight32<20>(add32(lo, half)), shiftRight32<20>(add32(hi, half)));
    };
    int i = 0;
    for (; i + lanes <= pixels; i += lanes) {
        const I m0 = mixed(a + i * 4, b + i * 4);
        const I m1 = mixed(a + i * 4 + lanes * 2, b + i * 4 + lanes * 2);
        storeBytes(bgra + i * 4, narrow16InOrder(m0, m1));
    }
    for (i *= 4; i < pixels * 4; ++i) {
        const int v = (a[i] * wa + b[i] * wb + (1 << 19)) >> 20;
        bgra[i] = std::uint8_t(v > 255 ? 255 : v);
    }
}

void blendColorOverStored(const float* in, const std::uint8_t* bg, const float* mask, int pixels,
                          float* out) {
    const F s = repeated(in);
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        F b[quadVectors], m[quadVectors];
        loadStored4(bg + i * 4, b);
        spread4(mask + i, m);
#pragma GCC unroll 4
        for (int q = 0; q < quadVectors; ++q)
            store(out + i * 4 + q * lanes, madd(s - b[q], m[q], b[q]));
    }
    const F1 s1 = load1(in);
    for (; i < pixels; ++i) {
        const F1 b = storedPixel1(bg + i * 4);
        store1(out + i * 4, madd1(s1 - b, splat1(mask[i]), b));
    }
}

// Runs of four: two runs (eight pixels) a step, every step independent of the last.
int blendColorOverStoredBoxSums4(F s, const std::uint8_t* bg, const RowMix& mask, float w,
                                 int pixels, float* out) {
    // Vectors of run sums a step, pixelsPerVector runs each.
    constexpr int sumVectors = 2 / pixelsPerVector;
    const F vw = splat(w);
    // Runs all background: their stored sums, scaled to 0…1 and weighted.
    const F stored = splat(w / 255.0f);
    // Runs all input: four times the colour each.
    const F allInput = s * splat(4 * w);
    // The channel sums (R, G, B, A) of the runs of four stored BGRA pixels of a vector's bytes,
    // in whole levels: bytes of one channel side by side, added in pairs and the pairs in pairs.
    const I order = laneBytes(2, 6, 10, 14, 1, 5, 9, 13, 0, 4, 8, 12, 3, 7, 11, 15);
    const I ones8 = splat8(1), ones16 = splat16(1);
    const auto storedRunSums = [&](const std::uint8_t* p) {
        const I pairs = pairProducts8(shuffleBytes(loadBytes(p), order), ones8);
        return toFloats(pairProducts16(pairs, ones16));
    };
    int i = 0;
    for (; i + 2 <= pixels; i += 2) {
        const std::uint8_t* b = bg + i * 16;
        float* o = out + i * 4;
        float m[8];
        mixMask8(mask, i * 4, m);
        const Cover cover = coverOf8(m);
        if (cover == Cover::input) {
#pragma GCC unroll 2
            for (int r = 0; r < sumVectors; ++r)
                store(o + r * lanes, allInput);
            continue;
        }
        if (cover == Cover::background) {
#pragma GCC unroll 2
            for (int r = 0; r < sumVectors; ++r)
                store(o + r * lanes, storedRunSums(b + r * lanes * 4) * stored);
            continue;
        }
        F h[2 * quadVectors];
#pragma GCC unroll 2
        for (int j = 0; j < 2; ++j) {
            F p[quadVectors], mm[quadVectors];
            loadStored4(b + j * 16, p);
            spread4(m + j * 4, mm);
#pragma GCC unroll 4
            for (int q = 0; q < quadVectors; ++q)
                h[j * quadVectors + q] = madd(s - p[q], mm[q], p[q]);
        }
#pragma GCC unroll 2
        for (int r = 0; r < sumVectors; ++r)
            store(o + r * lanes, runSums(h[r * 4], h[r * 4 + 1], h[r * 4 + 2], h[r * 4 + 3]) * vw);
    }
    return i;
}

void blendColorOverStoredBoxSums(const float* in, const std::uint8_t* bg, const RowMix& mask, int k,
                                 float w, int pixels, float* out) {
    const F1 s = load1(in);
    const F1 vw = splat1(w);
    const int done =
        k == 4 ? blendColorOverStoredBoxSums4(repeated(in), bg, mask, w, pixels, out) : 0;
    for (int i = done; i < pixels; ++i) {
        F1 total = _mm_setzero_ps();
        for (int j = i * k; j < i * k + k; ++j) {
            const F1 p = storedPixel1(bg + j * 4);
            const float m = mask.a[j] * mask.wa + mask.b[j] * mask.wb;
            total = total + madd1(s - p, splat1(m), p);
        }
        store1(out + i * 4, total * vw);
    }
}

void redMaskBlend(const float* in, const float* bg, const float* mask, int pixels, float* out) {
    int i = 0;
    for (; i + 4 <= pixels; i += 4) {
        // Every input of the step loaded before the first store, which might alias them.
        F m[quadVectors], b[quadVectors], s[quadVectors];
        spread4(mask + i, m);
#pragma GCC unroll 4
        for (int q = 0; q < quadVectors; ++q) {
            b[q] = load(bg + i * 4 + q * lanes);
            s[q] = load(in + i * 4 + q * lanes);
        }
#pragma GCC unroll 4
        for (int q = 0; q < quadVectors; ++q)
            store(out + i * 4 + q * lanes, madd(s[q] - b[q], m[q], b[q]));
    }
    for (; i < pixels; ++i) {
        const F1 b = load1(bg + i * 4);
        store1(out + i * 4, madd1(load1(in + i * 4) - b, splat1(mask[i]), b));
    }
}

void sourceOver(const float* in, const float* bg, int pixels, float* out) {
    const F one = splat(1);
    int i = 0;
    for (; i + pixelsPerVector <= pixels; i += pixelsPerVector) {
        const F s = load(in + i * 4);
        store(out + i * 4, madd(load(bg + i * 4), one - channel<3>(s), s));
    }
    for (; i < pixels; ++i) {
        const F1 s = load1(in + i * 4);
        store1(out + i * 4, madd1(load1(bg + i * 4), splat1(1) - alpha1(s), s));
    }
}

void mix(const float* a, float wa, const float* b, float wb, int floats, float* out) {
    const F va = splat(wa), vb = splat(wb);
    int i = 0;
    for (; i + lanes <= floats; i += lanes)
        store(out + i, madd(load(a + i), va, load(b + i) * vb));
    for (; i < floats; ++i)
        out[i] = a[i] * wa + b[i] * wb;
}

// Sixteen floats a step, the taps' sums of each vector independent of the others'.
void weightedSum(const float* const* rows, const float* w, int taps, int floats, float* out) {
    constexpr int vectors = 16 / lanes;
    int i = 0;
    for (; i + 16 <= floats; i += 16) {
        F acc[vectors];
        const F w0 = splat(w[0]);
#pragma GCC unroll 4
        for (int v = 0; v < vectors; ++v)
            acc[v] = load(rows[0] + i + v * lanes) * w0;
        for (int k = 1; k < taps; ++k) {
            const F vw = splat(w[k]);
#pragma GCC unroll 4
            for (int v = 0; v < vectors; ++v)
                acc[v] = madd(load(rows[k] + i + v * lanes), vw, acc[v]);
        }
#pragma GCC unroll 4
        for (int v = 0; v < vectors; ++v)
            store(out + i + v * lanes, acc[v]);
    }
    for (; i < floats; ++i) {
        float acc = rows[0][i] * w[0];
        for (int k = 1; k < taps; ++k)
            acc += rows[k][i] * w[k];
        out[i] = acc;
    }
}

void boxSum(const float* source, int pixels, int k, float w, float* out) {
    const F1 vw = splat1(w);
    for (int i = 0; i < pixels; ++i) {
        const float* s = source + std::ptrdiff_t(i) * k * 4;
        F acc = splat(0);
        int j = 0;
        for (; j + pixelsPerVector <= k; j += pixelsPerVector)
            acc = acc + load(s + j * 4);
        F1 sum = pixelSum(acc);
        if (j < k)
            sum = sum + load1(s + j * 4);
        store1(out + i * 4, sum * vw);
    }
}

void resample4(const float* source, const int* first, const int* second, const float* w0,
               const float* w1, int pixels, float* out) {
    int k = 0;
    for (; k + pixelsPerVector <= pixels; k += pixelsPerVector) {
        const F a = pixelsAt(source, first + k);
        const F b = pixelsAt(source, second + k);
        store(out + k * 4, madd(a, load(w0 + k * 4), b * load(w1 + k * 4)));
    }
    for (; k < pixels; ++k) {
        const F1 a = load1(source + first[k] * 4);
        const F1 b = load1(source + second[k] * 4);
        store1(out + k * 4, madd1(a, load1(w0 + k * 4), b * load1(w1 + k * 4)));
    }
}

void enlarge4(const float* source, const float* w0, const float* w1, int pixels, float* out) {
    // The weights of the four phases, pixelsPerVector phases a vector; outputs 0 and 1 of a step
    // take source pixels 0 and 1, outputs 2 and 3 take 1 and 2.
    F a[quadVectors], b[quadVectors];
#pragma GCC unroll 4
    for (int q = 0; q < quadVectors; ++q) {
        a[q] = perPixel(w0 + q * pixelsPerVector);
        b[q] = perPixel(w1 + q * pixelsPerVector);
    }
    int k = 0;
    for (; k + 4 <= pixels; k += 4) {
        const F p[3] = {repeated(source + k), repeated(source + k + 4), repeated(source + k + 8)};
#pragma GCC unroll 4
        for (int q = 0; q < quadVectors; ++q) {
            const int j = q * pixelsPerVector >= 2 ? 1 : 0;
            store(out + k * 4 + q * lanes, madd(p[j], a[q], p[j + 1] * b[q]));
        }
    }
    for (; k < pixels; ++k) {
        const int r = k % 4;
        const float* s = source + (k / 4 + (r >= 2 ? 1 : 0)) * 4;
        store1(out + k * 4, madd1(load1(s), splat1(w0[r]), load1(s + 4) * splat1(w1[r])));
    }
}

// The sections over `count` vectors of lanes from lane i on, all steps, the state in registers.
// Only the newest output of each section is on the chain from step to step; each input row is
// loaded once and kept for the next step.
template <int count>
TAVORIX_ROW_HOT void sectionsRunVectors(const float* const* x, float* const* out, int steps,
                                        bool add, const float* c, float* state, int floats, int i) {
    const F a0 = splat(c[0]), a1 = splat(c[1]), a2 = splat(c[2]), a3 = splat(c[3]);
    const F b0 = splat(c[4]), b1 = splat(c[5]), b2 = splat(c[6]), b3 = splat(c[7]);
    float* s[4] = {state + i, state + floats + i, state + 2 * floats + i, state + 3 * floats + i};
    F pa1[count], pa2[count], pb1[count], pb2[count], previous[count];
#pragma GCC unroll 4
    for (int h = 0; h < count; ++h) {
        pa1[h] = load(s[0] + h * lanes);
        pa2[h] = load(s[1] + h * lanes);
        pb1[h] = load(s[2] + h * lanes);
        pb2[h] = load(s[3] + h * lanes);
        previous[h] = load(x[0] + i + h * lanes);
    }
    for (int k = 0; k < steps; ++k) {
        float* o = out[k];
        const float* next = x[k + 1] + i;
#pragma GCC unroll 4
        for (int h = 0; h < count; ++h) {
            const F v0 = load(next + h * lanes), v1 = previous[h];
            previous[h] = v0;
            const F ya = sectionOutput(a0, a1, a2, a3, v0, v1, pa1[h], pa2[h]);
            const F yb = sectionOutput(b0, b1, b2, b3, v0, v1, pb1[h], pb2[h]);
            pa2[h] = pa1[h];
            pa1[h] = ya;
            pb2[h] = pb1[h];
            pb1[h] = yb;
            if (o != nullptr) {
                const int j = i + h * lanes;
                const F sum = ya + yb;
                store(o + j, add ? load(o + j) + sum : sum);
            }
        }
    }
#pragma GCC unroll 4
    for (int h = 0; h < count; ++h) {
        store(s[0] + h * lanes, pa1[h]);
        store(s[1] + h * lanes, pa2[h]);
        store(s[2] + h * lanes, pb1[h]);
        store(s[3] + h * lanes, pb2[h]);
    }
}

// The same over the four lanes from i on.
void sectionsRun4(const float* const* x, float* const* out, int steps, bool add, const float* c,
                  float* state, int floats, int i) {
    const F1 a0 = splat1(c[0]), a1 = splat1(c[1]), a2 = splat1(c[2]), a3 = splat1(c[3]);
    const F1 b0 = splat1(c[4]), b1 = splat1(c[5]), b2 = splat1(c[6]), b3 = splat1(c[7]);
    float* sa1 = state + i;
    float* sa2 = state + floats + i;
    float* sb1 = state + 2 * floats + i;
    float* sb2 = state + 3 * floats + i;
    F1 pa1 = load1(sa1), pa2 = load1(sa2);
    F1 pb1 = load1(sb1), pb2 = load1(sb2);
    for (int k = 0; k < steps; ++k) {
        const F1 v0 = load1(x[k + 1] + i), v1 = load1(x[k] + i);
        const F1 ya = sectionOutput1(a0, a1, a2, a3, v0, v1, pa1, pa2);
        const F1 yb = sectionOutput1(b0, b1, b2, b3, v0, v1, pb1, pb2);
        pa2 = pa1;
        pa1 = ya;
        pb2 = pb1;
        pb1 = yb;
        if (float* o = out[k]) {
            const F1 sum = ya + yb;
            store1(o + i, add ? load1(o + i) + sum : sum);
        }
    }
    store1(sa1, pa1);
    store1(sa2, pa2);
    store1(sb1, pb1);
    store1(sb2, pb2);
}

// Two vectors of lanes at a time (with eight lanes a cache line), the rest four at a time.
void sectionsRun(const float* const* x, float* const* out, int steps, bool add, const float* c,
                 float* state, int floats) {
    int i = 0;
    for (; i + 2 * lanes <= floats; i += 2 * lanes)
        sectionsRunVectors<2>(x, out, steps, add, c, state, floats, i);
    for (; i < floats; i += 4)
        sectionsRun4(x, out, steps, add, c, state, floats, i);
}

void quarterBgra(const std::uint8_t* const* rows, int pixels, std::uint8_t* out) {
    // Each 16 bytes: pixels 4i … 4i + 3 with the bytes of one channel side by side, so that one
    // multiply-add of pairs sums two pixels a channel.
    const I order = laneBytes(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const I ones = splat8(1);
    const I half = splat16(8);
    int i = 0;
    for (; i + pixelsPerVector <= pixels; i += pixelsPerVector) {
        I sum = splat16(0);
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r)
            sum = add16(sum, pairProducts8(shuffleBytes(loadBytes(rows[r] + i * 16), order), ones));
        sum = add16(sum, laneDown8(sum));
        storeNarrowedHeads(shiftRight16<4>(add16(sum, half)), out + i * 4);
    }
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

RowKernels rowKernels() {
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

}  // namespace
