// The burn's colour (BurnColour::Row), written once over vectors of TAVORIX_BURN_LANES floats
// and compiled once per instruction set (BurnColourBaseline.cpp: 4, BurnColourAvx2.cpp: 8)
// inside that file's namespace. With several pixels a vector the weights of `lanes` pixels are
// worked out together and their colours `lanes / 4` pixels a vector, the pixels after the last
// whole run of `lanes` one at a time; with one pixel a vector every pixel is worked out alone,
// skipping what it does not need. Every operation is the plain float32 one, in the formulas' order (the including files
// are compiled with -ffp-contract=off). Everything here has internal linkage.

namespace {

constexpr int lanes = TAVORIX_BURN_LANES;
constexpr int perVector = lanes / 4;  // pixels a vector
typedef float F __attribute__((vector_size(lanes * 4)));
typedef int I __attribute__((vector_size(lanes * 4)));

inline F splat(float v) {
    return F{} + v;
}

inline F load(const float* p) {
    F v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

// One pixel's four channels, the other lanes 0.
inline F loadPixel(const float* p) {
    F v = {};
    __builtin_memcpy(&v, p, 4 * sizeof(float));
    return v;
}

inline void store(float* p, F v) {
    __builtin_memcpy(p, &v, sizeof v);
}

inline void storePixel(float* p, F v) {
    __builtin_memcpy(p, &v, 4 * sizeof(float));
}

inline F select(I m, F a, F b) {
    return (F)((m & (I)a) | (~m & (I)b));
}

// The instructions of the set for what plain vector code does not say as well: min and max
// (b where the comparison fails) and a test of any lane of a mask as comparisons give them.
#if TAVORIX_BURN_LANES == 8
inline F vmax(F a, F b) {
    return _mm256_max_ps(a, b);
}

inline F vmin(F a, F b) {
    return _mm256_min_ps(a, b);
}

inline bool any(I m) {
    return _mm256_movemask_ps((__m256)m) != 0;
}
#else
inline F vmax(F a, F b) {
    return _mm_max_ps(a, b);
}

inline F vmin(F a, F b) {
    return _mm_min_ps(a, b);
}

inline bool any(I m) {
    return _mm_movemask_ps((__m128)m) != 0;
}
#endif

inline F clamped(F v) {
    return vmin(vmax(v, splat(0)), splat(1));
}

inline float clamp(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

inline F ramp(F f, float gain, float bias) {
    return clamped(splat(gain) * f + splat(bias));
}

// x where w is 1, y where it is 0.
inline F blend(F x, F y, F w) {
    return y + (x - y) * w;
}

inline F screen(F s, F b) {
    return (s + b) - s * b;
}

// The colour r, g, b, a of every pixel of a vector.
inline F colour(float r, float g, float b, float a) {
    F v;
    for (int i = 0; i < lanes; i += 4) {
        v[i] = r;
        v[i + 1] = g;
        v[i + 2] = b;
        v[i + 3] = a;
    }
    return v;
}

// The alpha lanes of a vector of pixels.
inline I alphas() {
    I m;
    for (int i = 0; i < lanes; ++i)
        m[i] = i % 4 == 3 ? -1 : 0;
    return m;
}

// The alpha of every pixel 1.
inline F opaque(F v) {
    return select(alphas(), splat(1), v);
}

// The weights w of `lanes` pixels spread over the channels of the k-th vector of their colours.
template <int k>
inline F spread(F w) {
#if TAVORIX_BURN_LANES == 8
    constexpr int a = 2 * k, b = 2 * k + 1;
#if defined(__clang__)
    return __builtin_shufflevector(w, w, a, a, a, a, b, b, b, b);
#else
    return __builtin_shuffle(w, I{a, a, a, a, b, b, b, b});
#endif
#else
#if defined(__clang__)
    return __builtin_shufflevector(w, w, k, k, k, k);
#else
    return __builtin_shuffle(w, I{k, k, k, k});
#endif
#endif
}

// A light too faint to show a level (the flames and the glow are never negative).
constexpr float faintest = 1e-5f;

struct Tints {
    F charredness, orange, yellow, flame, glow;
};

// Pixel x alone, its weights one by one.
void pixel(const BurnColour::Row& w, const Tints& t, int x) {
    const float* f = w.f;
    const float* m = w.m;
    const float keep = clamp(45.0f * f[x] + w.keepBias);
    F v = loadPixel(w.q + x * 4);
    if (keep > 0) {
        // Outside the person, and inside it ahead of the bands, the frame is only cut.
        const F r = loadPixel(w.r + x * 4);
        const F cut = blend(r, v, splat(keep));
        const float charring = clamp(14.0f * f[x] + w.charBias);
        if (m[x] > 0 && charring < 1) {
            F s = blend(r, r * t.charredness, splat(charring));
            s = blend(s, t.orange, splat(clamp(60.0f * f[x] + w.orangeBias)));
            s = blend(s, t.yellow, splat(clamp(90.0f * f[x] + w.yellowBias)));
            v = blend(blend(s, v, splat(keep)), cut, splat(m[x]));
        } else {
            v = cut;
        }
    }
    if (w.flames[x] + w.glow[x] > faintest) {
        const F light =
            clamped(t.flame * splat(w.flames[x])) + clamped(t.glow * splat(w.glow[x]));
        v = screen(light, v);
    }
    if (w.embers != nullptr)
        v = screen(loadPixel(w.embers + x * 4), v);
    storePixel(w.out + x * 4, opaque(v));
}

void row(const BurnColour::Row& w) {
    const Tints t{colour(0.22f, 0.13f, 0.1f, 1), colour(1, 0.36f, 0.04f, 1),
                  colour(1, 0.9f, 0.45f, 1), colour(2.5f, 0.95f, 0.18f, 1),
                  colour(1.1f, 0.35f, 0.05f, 1)};
    int x = 0;
    for (; perVector > 1 && x + lanes <= w.width; x += lanes) {
        const F f = load(w.f + x);
        const F m = load(w.m + x);
        const F flames = load(w.flames + x);
        const F glow = load(w.glow + x);
        const F keep = ramp(f, 45, w.keepBias);
        const F charring = ramp(f, 14, w.charBias);
        const F toOrange = ramp(f, 60, w.orangeBias);
        const F toYellow = ramp(f, 90, w.yellowBias);
        // Where none of the pixels burns in bands the frame is only cut; where none is lit,
        // the light is left out.
        const bool bands = any((keep > splat(0)) & (charring < splat(1)) & (m > splat(0)));
        const bool lit = any(flames + glow > splat(faintest));
        // The k-th vector of the pixels' colours (lanes / perVector = 4 of them).
        const auto colours = [&]<int k>() {
            const int at = (x + perVector * k) * 4;
            const F r = load(w.r + at);
            const F q = load(w.q + at);
            const F kept = spread<k>(keep);
            const F cut = blend(r, q, kept);
            F v = cut;
            if (bands) {
                F s = blend(r, r * t.charredness, spread<k>(charring));
                s = blend(s, t.orange, spread<k>(toOrange));
                s = blend(s, t.yellow, spread<k>(toYellow));
                v = blend(blend(s, q, kept), cut, spread<k>(m));
            }
            if (lit) {
                const F light =
                    clamped(t.flame * spread<k>(flames)) + clamped(t.glow * spread<k>(glow));
                v = screen(light, v);
            }
            if (w.embers != nullptr)
                v = screen(load(w.embers + at), v);
            store(w.out + at, opaque(v));
        };
        colours.template operator()<0>();
        colours.template operator()<1>();
        colours.template operator()<2>();
        colours.template operator()<3>();
    }
    for (; x < w.width; ++x)
        pixel(w, t, x);
}

}  // namespace
