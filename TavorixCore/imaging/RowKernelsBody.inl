// The row kernels whose arithmetic is the same for every instruction set, written once over
// vectors of TAVORIX_ROW_LANES floats (4: one RGBA pixel a vector, 8: two) and compiled once per
// set (RowKernelsBaseline.cpp, RowKernelsAvx2.cpp) inside that file's namespace. Everything here
// has internal linkage, so no code compiled for one set can stand in for another's.
//
// A product added to a sum goes through `madd`: one rounding where the set has fused multiply-add
// (TAVORIX_ROW_FUSED), two where it has not; every other operation is the plain float32 one.

namespace {

constexpr int lanes = TAVORIX_ROW_LANES;
// RGBA pixels a vector.
constexpr int pixelsPerVector = lanes / 4;
typedef float F __attribute__((vector_size(lanes * 4)));
typedef int I __attribute__((vector_size(lanes * 4)));
// One RGBA pixel.
typedef float F4 __attribute__((vector_size(16)));

inline F load(const float* p) {
    F v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline void store(float* p, F v) {
    __builtin_memcpy(p, &v, sizeof v);
}

inline F4 load4(const float* p) {
    F4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline void store4(float* p, F4 v) {
    __builtin_memcpy(p, &v, sizeof v);
}

inline F splat(float v) {
    F r;
    for (int i = 0; i < lanes; ++i)
        r[i] = v;
    return r;
}

inline F4 splat4(float v) {
    return F4{v, v, v, v};
}

inline F select(I m, F a, F b) {
    return (F)((m & (I)a) | (~m & (I)b));
}

#if defined(TAVORIX_ROW_FUSED)
inline F madd(F a, F b, F c) {
    return (F)_mm256_fmadd_ps((__m256)a, (__m256)b, (__m256)c);
}
inline F4 madd4(F4 a, F4 b, F4 c) {
    return (F4)_mm_fmadd_ps((__m128)a, (__m128)b, (__m128)c);
}
#else
inline F madd(F a, F b, F c) {
    return a * b + c;
}
inline F4 madd4(F4 a, F4 b, F4 c) {
    return a * b + c;
}
#endif

// As the processor's min and max take them: the second operand where the comparison fails.
inline F vmin(F a, F b) {
    return select(a < b, a, b);
}

inline F vmax(F a, F b) {
    return select(a > b, a, b);
}

// Lane permutations of whole pixels, per width.
#if TAVORIX_ROW_LANES == 8
// Channel c of each pixel over all four lanes of that pixel.
template <int c>
inline F channel(F v) {
    return __builtin_shufflevector(v, v, c, c, c, c, c + 4, c + 4, c + 4, c + 4);
}
// Pixels p and q in one vector.
inline F gathered(const float* p, const float* q) {
    return __builtin_shufflevector(load4(p), load4(q), 0, 1, 2, 3, 4, 5, 6, 7);
}
// One pixel in every pixel of the vector.
inline F repeated(const float* p) {
    const F4 v = load4(p);
    return __builtin_shufflevector(v, v, 0, 1, 2, 3, 0, 1, 2, 3);
}
// mask[0] over the first pixel's lanes, mask[1] over the second's.
inline F spread(const float* mask) {
    return F{mask[0], mask[0], mask[0], mask[0], mask[1], mask[1], mask[1], mask[1]};
}
inline F alphaLanes() {
    return (F)(I{0, 0, 0, -1, 0, 0, 0, -1});
}
#else
template <int c>
inline F channel(F v) {
    return __builtin_shufflevector(v, v, c, c, c, c);
}
inline F gathered(const float* p, const float*) {
    return load4(p);
}
inline F repeated(const float* p) {
    return load4(p);
}
inline F spread(const float* mask) {
    return splat(mask[0]);
}
inline F alphaLanes() {
    return (F)(I{0, 0, 0, -1});
}
#endif

// The pixels of a vector with their colour divided by their alpha (0 where alpha is 0), alpha
// kept.
inline F unpremultiplied(F v) {
    const F alpha = channel<3>(v);
    const F inverse = (F)((I)(alpha > splat(0)) & (I)(splat(1) / alpha));
    return select((I)alphaLanes(), v, v * inverse);
}

// `pixel` over RGBA pixels a vector at a time, a last part vector through a padded one.
template <typename Pixels>
void eachVector(const float* in, int pixelCount, float* out, Pixels pixel) {
    int i = 0;
    for (; i + pixelsPerVector <= pixelCount; i += pixelsPerVector)
        store(out + i * 4, pixel(load(in + i * 4)));
    if (i < pixelCount) {
        float part[lanes] = {};
        for (int c = 0; c < (pixelCount - i) * 4; ++c)
            part[c] = in[i * 4 + c];
        store(part, pixel(load(part)));
        for (int c = 0; c < (pixelCount - i) * 4; ++c)
            out[i * 4 + c] = part[c];
    }
}

void redMaskBlend(const float* in, const float* bg, const float* mask, int pixelCount, float* out) {
    int i = 0;
    for (; i + pixelsPerVector <= pixelCount; i += pixelsPerVector) {
        const F b = load(bg + i * 4);
        store(out + i * 4, madd(load(in + i * 4) - b, spread(mask + i), b));
    }
    for (; i < pixelCount; ++i) {
        const F4 b = load4(bg + i * 4);
        store4(out + i * 4, madd4(load4(in + i * 4) - b, splat4(mask[i]), b));
    }
}

void sourceOver(const float* in, const float* bg, int pixelCount, float* out) {
    const F one = splat(1);
    int i = 0;
    for (; i + pixelsPerVector <= pixelCount; i += pixelsPerVector) {
        const F s = load(in + i * 4);
        store(out + i * 4, madd(load(bg + i * 4), one - channel<3>(s), s));
    }
    for (; i < pixelCount; ++i) {
        const F4 s = load4(in + i * 4);
        const F4 k = splat4(1) - __builtin_shufflevector(s, s, 3, 3, 3, 3);
        store4(out + i * 4, madd4(load4(bg + i * 4), k, s));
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
        for (int v = 0; v < vectors; ++v)
            acc[v] = load(rows[0] + i + v * lanes) * w0;
        for (int k = 1; k < taps; ++k) {
            const F vw = splat(w[k]);
            for (int v = 0; v < vectors; ++v)
                acc[v] = madd(load(rows[k] + i + v * lanes), vw, acc[v]);
        }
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

void resample4(const float* source, const int* first, const int* second, const float* w0,
               const float* w1, int pixelCount, float* out) {
    int k = 0;
    for (; k + pixelsPerVector <= pixelCount; k += pixelsPerVector) {
        const int last = k + pixelsPerVector - 1;
        const F a = gathered(source + first[k] * 4, source + first[last] * 4);
        const F b = gathered(source + second[k] * 4, source + second[last] * 4);
        store(out + k * 4, madd(a, load(w0 + k * 4), b * load(w1 + k * 4)));
    }
    for (; k < pixelCount; ++k) {
        const F4 a = load4(source + first[k] * 4);
        const F4 b = load4(source + second[k] * 4);
        store4(out + k * 4, madd4(a, load4(w0 + k * 4), b * load4(w1 + k * 4)));
    }
}

void enlarge4(const float* source, const float* w0, const float* w1, int pixelCount, float* out) {
    // The phases' weights a vector at a time; a vector's phases all take the same two inputs.
    constexpr int vectors = 4 / pixelsPerVector;
    F a[vectors], b[vectors];
    for (int v = 0; v < vectors; ++v) {
        for (int j = 0; j < lanes; ++j) {
            a[v][j] = w0[v * pixelsPerVector + j / 4];
            b[v][j] = w1[v * pixelsPerVector + j / 4];
        }
    }
    int k = 0;
    for (; k + 4 <= pixelCount; k += 4) {
        // Source pixels k / 4, k / 4 + 1 and k / 4 + 2.
        const float* s = source + k;
        for (int v = 0; v < vectors; ++v) {
            const float* p = s + (v * pixelsPerVector >= 2 ? 4 : 0);
            store(out + (k + v * pixelsPerVector) * 4,
                  madd(repeated(p), a[v], repeated(p + 4) * b[v]));
        }
    }
    for (; k < pixelCount; ++k) {
        const int r = k % 4;
        const float* s = source + (k / 4 + (r >= 2 ? 1 : 0)) * 4;
        store4(out + k * 4, madd4(load4(s), splat4(w0[r]), load4(s + 4) * splat4(w1[r])));
    }
}

void colorMatrix(const float* in, const float* m, int pixelCount, float* out) {
    const F r = repeated(m), g = repeated(m + 4), b = repeated(m + 8), a = repeated(m + 12),
            bias = repeated(m + 16);
    const F zero = splat(0), one = splat(1);
    const I alphaLane = (I)alphaLanes();
    eachVector(in, pixelCount, out, [&](F v) {
        const F c = unpremultiplied(v);
        F o = madd(r, channel<0>(c), bias);
        o = madd(g, channel<1>(c), o);
        o = madd(b, channel<2>(c), o);
        o = madd(a, channel<3>(c), o);
        const F oa = vmin(vmax(channel<3>(o), zero), one);
        return select(alphaLane, oa, o * oa);
    });
}

void colorClamp(const float* in, const float* low, const float* high, int pixelCount, float* out) {
    const F lo = repeated(low), hi = repeated(high);
    const I alphaLane = (I)alphaLanes();
    eachVector(in, pixelCount, out, [&](F v) {
        const F c = vmin(vmax(unpremultiplied(v), lo), hi);
        return select(alphaLane, c, c * channel<3>(c));
    });
}

}  // namespace
