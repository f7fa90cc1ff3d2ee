// Vector arithmetic of the effect kernels and the helpers they share (hash, noise, fbm, hue, at,
// glow, windAge, dustAge), written once over vectors of TAVORIX_KERNEL_LANES floats and compiled
// once per instruction set (KernelRowsAvx2.cpp, KernelRowsBaseline.cpp) inside that file's
// namespace.
// Everything here has internal linkage and calls no inline function of a shared header, so no
// code compiled for one instruction set can stand in for another's.
//
// Each operation is the plain float32 operation of the formulas, in their order; the including
// files are compiled with -ffp-contract=off, so no multiply and add are fused into one rounding
// (the hash below turns a last-bit difference into a different value). Only exp, sin, cos and
// atan2 are approximations of their own (within a few units in the last place), as a vector of
// library calls would not vectorise.

namespace {

// The helpers of the hot loops, inlined whatever their size: a call would spill every vector
// argument and block the sharing of work between neighbouring calls.
#define TAVORIX_HOT inline __attribute__((always_inline))

constexpr int lanes = TAVORIX_KERNEL_LANES;
typedef float F __attribute__((vector_size(lanes * 4)));
typedef int I __attribute__((vector_size(lanes * 4)));

inline F splat(float v) {
    return F{} + v;
}

inline F laneOffsets() {
    F r = {};
    for (int i = 0; i < lanes; ++i)
        r[i] = float(i);
    return r;
}

TAVORIX_HOT F select(I m, F a, F b) {
    return (F)((m & (I)a) | (~m & (I)b));
}

// Of masks as comparisons give them: every lane all ones or all zeros.
TAVORIX_HOT bool any(I m) {
#if defined(TAVORIX_KERNEL_GATHER)
    return _mm256_movemask_ps((__m256)m) != 0;
#else
    for (int i = 0; i < lanes; ++i) {
        if (m[i] != 0)
            return true;
    }
    return false;
#endif
}

TAVORIX_HOT bool all(I m) {
#if defined(TAVORIX_KERNEL_GATHER)
    return _mm256_movemask_ps((__m256)m) == 0xff;
#else
    for (int i = 0; i < lanes; ++i) {
        if (m[i] == 0)
            return false;
    }
    return true;
#endif
}

// Exact for |x| < 2^31, as every argument of these kernels is.
TAVORIX_HOT F vfloor(F x) {
    const F t = __builtin_convertvector(__builtin_convertvector(x, I), F);
    return t + __builtin_convertvector(t > x, F);
}

TAVORIX_HOT F fract(F x) {
    return x - vfloor(x);
}

TAVORIX_HOT F vmin(F a, F b) {
    return select(b < a, b, a);
}

TAVORIX_HOT F vmax(F a, F b) {
    return select(a < b, b, a);
}

TAVORIX_HOT F clamp(F x, float lo, float hi) {
    return vmin(vmax(x, splat(lo)), splat(hi));
}

inline F vabs(F x) {
    return (F)((I)x & 0x7fffffff);
}

TAVORIX_HOT F smoothstep(float e0, float e1, F x) {
    const F t = clamp((x - e0) / (e1 - e0), 0, 1);
    return t * t * (3.0f - 2.0f * t);
}

TAVORIX_HOT F mix(F a, F b, F t) {
    return a + (b - a) * t;
}

inline F step(F e, F x) {
    return select(x < e, splat(0), splat(1));
}

TAVORIX_HOT F vsqrt(F x) {
    F r;
    for (int i = 0; i < lanes; ++i)
        r[i] = __builtin_sqrtf(x[i]);
    return r;
}

// e^x; 0 below the smallest normal result.
TAVORIX_HOT F vexp(F x) {
    const F c = clamp(x, -87.3f, 88.0f);
    const F n = vfloor(c * 1.44269504088896341f + 0.5f);
    F r = c - n * 0.693359375f;
    r = r - n * -2.12194440e-4f;
    const F z = r * r;
    F p = 1.9875691500e-4f * r + 1.3981999507e-3f;
    p = p * r + 8.3334519073e-3f;
    p = p * r + 4.1665795894e-2f;
    p = p * r + 1.6666665459e-1f;
    p = p * r + 5.0000001201e-1f;
    p = p * z + r + 1.0f;
    const I bits = (__builtin_convertvector(n, I) + 127) << 23;
    return select(x < -87.3f, splat(0), p * (F)bits);
}

// sin and cos together: reduction by π/4 in three parts, then the two minimax polynomials.
TAVORIX_HOT void vsincos(F x, F& sine, F& cosine) {
    const F ax = vabs(x);
    I j = __builtin_convertvector(ax * 1.27323954473516f, I);
    j = (j + 1) & ~1;
    const F y = __builtin_convertvector(j, F);
    F r = ax - y * 0.78515625f;
    r = r - y * 2.4187564849853515625e-4f;
    r = r - y * 3.77489497744594108e-8f;
    const F z = r * r;
    F c = 2.443315711809948e-5f * z - 1.388731625493765e-3f;
    c = c * z + 4.166664568298827e-2f;
    c = c * z * z - 0.5f * z + 1.0f;
    F s = -1.9515295891e-4f * z + 8.3321608736e-3f;
    s = s * z - 1.6666654611e-1f;
    s = s * z * r + r;
    const I swap = (j & 2) != 0;
    const F sinPart = select(swap, c, s);
    const F cosPart = select(swap, s, c);
    const I sinNegative = (x < 0) ^ ((j & 4) != 0);
    const I cosNegative = ((j - 2) & 4) == 0;
    sine = select(sinNegative, -sinPart, sinPart);
    cosine = select(cosNegative, -cosPart, cosPart);
}

TAVORIX_HOT F vsin(F x) {
    F s, c;
    vsincos(x, s, c);
    return s;
}

TAVORIX_HOT F vcos(F x) {
    F s, c;
    vsincos(x, s, c);
    return c;
}

// atan of a in [0, 1].
TAVORIX_HOT F atanUnit(F a) {
    const I far = a > 0.4142135623730950f;
    const F t = select(far, (a - 1.0f) / (a + 1.0f), a);
    const F z = t * t;
    F p = 8.05374449538e-2f * z - 1.38776856032e-1f;
    p = p * z + 1.99777106478e-1f;
    p = p * z - 3.33329491539e-1f;
    p = p * z * t + t;
    return select(far, p + 0.78539816339744830962f, p);
}

TAVORIX_HOT F vatan2(F y, F x) {
    const F ax = vabs(x), ay = vabs(y);
    const F big = vmax(ax, ay);
    const F a = select(big > 0, vmin(ax, ay) / select(big > 0, big, splat(1)), splat(0));
    F r = atanUnit(a);
    r = select(ay > ax, 1.57079632679489661923f - r, r);
    r = select(x < 0, 3.14159265358979323846f - r, r);
    return select(y < 0, -r, r);
}

// --- The shared helpers of the kernels ---

TAVORIX_HOT F hash(F px, F py) {
    const F qx = fract(px * 0.1031f);
    const F qy = fract(py * 0.1031f);
    const F qz = qx;
    const F d = qx * (qy + 33.33f) + qy * (qz + 33.33f) + qz * (qx + 33.33f);
    return fract(((qx + d) + (qy + d)) * (qz + d));
}

#if defined(TAVORIX_KERNEL_GATHER)
TAVORIX_HOT F permute(F table, I index) {
    return (F)_mm256_permutevar8x32_ps((__m256)table, (__m256i)index);
}

// Element index of the sixteen of low and high, index 0 … 15.
TAVORIX_HOT F permute(F low, F high, I index) {
    return select(index < lanes, permute(low, index), permute(high, index));
}
#endif

TAVORIX_HOT F noise(F px, F py) {
    const F ix = vfloor(px), iy = vfloor(py);
    F fx = px - ix, fy = py - iy;
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    F a, b, c, d;
#if defined(TAVORIX_KERNEL_GATHER)
    // Where the lanes share a lattice row and span at most three columns (noise along a row of
    // pixels, mostly), one hash of the eight corners (columns x0 … x0 + 3, rows y0 and y0 + 1)
    // gives every lane's four, the same values as hashing them one by one.
    const F k = ix - ix[0];
    if (all((iy == iy[0]) & (k >= 0.0f) & (k <= 2.0f))) {
        const F corner = {0, 1, 2, 3, 0, 1, 2, 3};
        const F row = {0, 0, 0, 0, 1, 1, 1, 1};
        const F table = hash(corner + ix[0], row + iy[0]);
        const I at = __builtin_convertvector(k, I);
        a = permute(table, at);
        b = permute(table, at + 1);
        c = permute(table, at + 4);
        d = permute(table, at + 5);
        return mix(mix(a, b, fx), mix(c, d, fx), fy);
    }
#endif
    a = hash(ix, iy);
    b = hash(ix + 1.0f, iy);
    c = hash(ix, iy + 1.0f);
    d = hash(ix + 1.0f, iy + 1.0f);
    return mix(mix(a, b, fx), mix(c, d, fx), fy);
}

TAVORIX_HOT F fbm(F px, F py) {
    F v = splat(0);
    float a = 0.5f;
    for (int i = 0; i < 4; ++i) {
        v = v + noise(px, py) * a;
        px = px * 2.03f + 17.0f;
        py = py * 2.03f + 17.0f;
        a = a * 0.5f;
    }
    return v / 0.94f;
}

struct Rgb {
    F r, g, b;
};

inline Rgb operator+(const Rgb& a, const Rgb& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

inline Rgb operator*(const Rgb& a, F k) {
    return {a.r * k, a.g * k, a.b * k};
}

TAVORIX_HOT Rgb mix(const Rgb& a, const Rgb& b, F t) {
    return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)};
}

TAVORIX_HOT Rgb select(I m, const Rgb& a, const Rgb& b) {
    return {select(m, a.r, b.r), select(m, a.g, b.g), select(m, a.b, b.b)};
}

TAVORIX_HOT F hueChannel(F h, float offset) {
    return clamp(vabs(fract(h + offset) * 6.0f - 3.0f) - 1.0f, 0, 1);
}

TAVORIX_HOT Rgb hue(F h) {
    return {hueChannel(h, 0.0f), hueChannel(h, 0.667f), hueChannel(h, 0.333f)};
}

TAVORIX_HOT F screen(F a, F b) {
    return 1.0f - (1.0f - clamp(a, 0, 1)) * (1.0f - clamp(b, 0, 1));
}

TAVORIX_HOT Rgb glow(const Rgb& a, const Rgb& b) {
    return {screen(a.r, b.r), screen(a.g, b.g), screen(a.b, b.b)};
}

// The dust's age without its roughness: a plane rising towards the upper right, so that the
// wind it drives is smooth and its sources can be found again.
TAVORIX_HOT F windAge(F qx, F qy, float progress) {
    return qx * (0.55f / 1920.0f) + qy * (0.15f / 1080.0f) + (progress * 1.4f - 0.85f);
}

// What dustAge adds to windAge: ±0.05 of noise, the same at every progress.
TAVORIX_HOT F dustRoughness(F qx, F qy) {
    const F n = noise(qx / 70.0f, qy / 70.0f) * 0.6f + noise(qx / 24.0f, qy / 24.0f) * 0.4f;
    return (0.5f - n) * 0.1f;
}

// Where the person has crumbled: windAge roughened.
TAVORIX_HOT F dustAge(F qx, F qy, float progress) {
    return windAge(qx, qy, progress) + dustRoughness(qx, qy);
}

inline float lane0(F v) {
    return v[0];
}

// --- Planes ---

// One plane of the inputs, addressed in working-space pixels.
struct Channel {
    const float* origin;  // pixel (0, 0) of working space (may lie outside the memory)
    std::ptrdiff_t stride;
    int width, height, x, y;  // the kernel's pixels
};

inline Channel channel(const KernelPlanes& planes, int index) {
    return {planes.planes[index] - planes.y * planes.stride - planes.x,
            planes.stride,
            planes.width,
            planes.height,
            planes.x,
            planes.y};
}

TAVORIX_HOT F load(const float* p) {
    F v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

// noise along one row of its arguments, at one lattice row: the hashes of the lattice row's
// columns, the same values noise hashes at each call, in a table; a call blends two
// neighbours of it along x, the first half of noise's bilinear blend (x first) exactly.
struct RowNoise {
    float first = 0;                // the table's first lattice column
    const float* hashes = nullptr;  // columns first … plus lanes of padding
};

// Floats for the table of x within [lo, hi].
inline int rowNoiseFloats(float lo, float hi) {
    return int(__builtin_floorf(hi)) - int(__builtin_floorf(lo)) + 2 + lanes;
}

// Lattice row iy's table from lattice column first, floats of it, in memory.
inline RowNoise latticeHashes(float first, int floats, float iy, float* memory) {
    for (int c = 0; c < floats; c += lanes) {
        const F v = hash(laneOffsets() + (first + float(c)), splat(iy));
        const int count = floats - c < lanes ? floats - c : lanes;
        __builtin_memcpy(memory + c, &v, std::size_t(count) * sizeof(float));
    }
    RowNoise n;
    n.first = first;
    n.hashes = memory;
    return n;
}

// Where noise(px, y) reads the table, and its smoothed weight along x.
struct RowNoiseTaps {
    I k;  // the lattice column from the table's first
    F fx;
};

TAVORIX_HOT RowNoiseTaps rowNoiseTaps(float first, F px) {
    const F ix = vfloor(px);
    F fx = px - ix;
    fx = fx * fx * (3.0f - 2.0f * fx);
    return {__builtin_convertvector(ix - first, I), fx};
}

TAVORIX_HOT F noise(const RowNoise& n, const RowNoiseTaps& t) {
    const I k = t.k;
    const F fx = t.fx;
    F a, b;
#if defined(TAVORIX_KERNEL_GATHER)
    const int k0 = k[0];
    const I r = k - k0;
    if (all(r <= lanes - 2)) {
        const F row = load(n.hashes + k0);
        a = permute(row, r);
        b = permute(row, r + 1);
    } else {
        a = (F)_mm256_i32gather_ps(n.hashes, (__m256i)k, 4);
        b = (F)_mm256_i32gather_ps(n.hashes + 1, (__m256i)k, 4);
    }
#else
    for (int i = 0; i < lanes; ++i) {
        a[i] = n.hashes[k[i]];
        b[i] = n.hashes[k[i] + 1];
    }
#endif
    return mix(a, b, fx);
}

// noise(px, y) for px within the table's range.
TAVORIX_HOT F noise(const RowNoise& n, F px) {
    return noise(n, rowNoiseTaps(n.first, px));
}

// fbm's arguments of the next octave.
inline F nextOctave(F v) {
    return v * 2.03f + 17.0f;
}

// The values at pixels x … x + lanes − 1 of row y (pixel centres).
TAVORIX_HOT F at(const Channel& c, int x, int y) {
    return load(c.origin + std::ptrdiff_t(y) * c.stride + x);
}

// Bilinear at the working-space points (px, py), 0 outside the kernel's pixels.
struct Taps {
    I index;
    F wx, wy;
};

TAVORIX_HOT Taps taps(const Channel& c, F px, F py) {
    const F u = clamp(px - 0.5f - float(c.x), -1.0f, float(c.width));
    const F v = clamp(py - 0.5f - float(c.y), -1.0f, float(c.height));
    const F fu = vfloor(u), fv = vfloor(v);
    const I iu = __builtin_convertvector(fu, I) + c.x;
    const I iv = __builtin_convertvector(fv, I) + c.y;
    return {iv * int(c.stride) + iu, u - fu, v - fv};
}

TAVORIX_HOT F gather(const Channel& c, const Taps& t) {
    F a, b, d, e;
#if defined(TAVORIX_KERNEL_GATHER)
    // Where every lane's left taps lie within one vector's reach of the first's (points along a
    // row, mostly), two rows of plain loads rearranged give the same taps.
    const int first = t.index[0];
    const I r = t.index - first;
    if (all((r >= 0) & (r <= 2 * lanes - 2))) {
        const float* top = c.origin + first;
        const float* bottom = top + c.stride;
        const F top0 = load(top), top1 = load(top + lanes);
        const F bottom0 = load(bottom), bottom1 = load(bottom + lanes);
        a = permute(top0, top1, r);
        b = permute(top0, top1, r + 1);
        d = permute(bottom0, bottom1, r);
        e = permute(bottom0, bottom1, r + 1);
        return mix(mix(a, b, t.wx), mix(d, e, t.wx), t.wy);
    }
    const __m256i index = (__m256i)t.index;
    a = (F)_mm256_i32gather_ps(c.origin, index, 4);
    b = (F)_mm256_i32gather_ps(c.origin + 1, index, 4);
    d = (F)_mm256_i32gather_ps(c.origin + c.stride, index, 4);
    e = (F)_mm256_i32gather_ps(c.origin + c.stride + 1, index, 4);
#else
    for (int i = 0; i < lanes; ++i) {
        const float* p = c.origin + t.index[i];
        a[i] = p[0];
        b[i] = p[1];
        d[i] = p[c.stride];
        e[i] = p[c.stride + 1];
    }
#endif
    return mix(mix(a, b, t.wx), mix(d, e, t.wx), t.wy);
}

TAVORIX_HOT F sample(const Channel& c, F px, F py) {
    return gather(c, taps(c, px, py));
}

// Bilinear at the points (px, py) of one row, py the same for every lane: each lane's two
// rows blended first, then its two neighbours along x (which rounds a little differently
// from sample's order).
TAVORIX_HOT F sampleAlongRow(const Channel& c, F px, float py) {
    const F u = clamp(px - 0.5f - float(c.x), -1.0f, float(c.width));
    const F fu = vfloor(u);
    const F wx = u - fu;
    float v = py - 0.5f - float(c.y);
    v = v < -1.0f ? -1.0f : v > float(c.height) ? float(c.height) : v;
    const float fv = __builtin_floorf(v);
    const F wy = splat(v - fv);
    const float* top = c.origin + std::ptrdiff_t(int(fv) + c.y) * c.stride;
    const float* bottom = top + c.stride;
    const I iu = __builtin_convertvector(fu, I) + c.x;
    F a, b;
#if defined(TAVORIX_KERNEL_GATHER)
    // Where every lane's left tap lies within one vector's reach of the first's, two vectors
    // of each row give every lane's.
    const int first = iu[0];
    const I r = iu - first;
    if (all((r >= 0) & (r <= 2 * lanes - 2))) {
        const F low = mix(load(top + first), load(bottom + first), wy);
        const F high = mix(load(top + first + lanes), load(bottom + first + lanes), wy);
        a = permute(low, high, r);
        b = permute(low, high, r + 1);
        return mix(a, b, wx);
    }
    a = mix((F)_mm256_i32gather_ps(top, (__m256i)iu, 4), (F)_mm256_i32gather_ps(bottom, (__m256i)iu, 4), wy);
    b = mix((F)_mm256_i32gather_ps(top + 1, (__m256i)iu, 4),
            (F)_mm256_i32gather_ps(bottom + 1, (__m256i)iu, 4), wy);
#else
    F t0, t1, b0, b1;
    for (int i = 0; i < lanes; ++i) {
        t0[i] = top[iu[i]];
        t1[i] = top[iu[i] + 1];
        b0[i] = bottom[iu[i]];
        b1[i] = bottom[iu[i] + 1];
    }
    a = mix(t0, b0, wy);
    b = mix(t1, b1, wy);
#endif
    return mix(a, b, wx);
}

struct Picture {
    Channel r, g, b;
};

inline Picture picture(const KernelPlanes& planes, int first) {
    return {channel(planes, first), channel(planes, first + 1), channel(planes, first + 2)};
}

TAVORIX_HOT Rgb at(const Picture& p, int x, int y) {
    return {at(p.r, x, y), at(p.g, x, y), at(p.b, x, y)};
}

TAVORIX_HOT Rgb sample(const Picture& p, F px, F py) {
    const Taps t = taps(p.r, px, py);
    return {gather(p.r, t), gather(p.g, t), gather(p.b, t)};
}

// Bilinear at pixel centres moved by the same (ox, oy) for every lane, |ox|, |oy| below the
// planes' margin: four rows of plain loads.
struct Shift {
    int dx, dy;
    float fx, fy;
};

inline Shift shift(float ox, float oy) {
    const float fx = __builtin_floorf(ox), fy = __builtin_floorf(oy);
    return {int(fx), int(fy), ox - fx, oy - fy};
}

TAVORIX_HOT F sample(const Channel& c, int x, int y, const Shift& s) {
    const float* p = c.origin + std::ptrdiff_t(y + s.dy) * c.stride + x + s.dx;
    const F wx = splat(s.fx);
    return mix(mix(load(p), load(p + 1), wx), mix(load(p + c.stride), load(p + c.stride + 1), wx),
               splat(s.fy));
}

TAVORIX_HOT Rgb sample(const Picture& p, int x, int y, const Shift& s) {
    return {sample(p.r, x, y, s), sample(p.g, x, y, s), sample(p.b, x, y, s)};
}

// Writes lanes 0 … count − 1 as opaque RGBA; a whole vector's pixels transposed in registers.
inline void store(float* rgba, int count, const Rgb& c) {
#if defined(TAVORIX_KERNEL_GATHER)
    if (count == lanes) {
        const __m256 one = _mm256_set1_ps(1.0f);
        const __m256 rgLow = _mm256_unpacklo_ps((__m256)c.r, (__m256)c.g);
        const __m256 rgHigh = _mm256_unpackhi_ps((__m256)c.r, (__m256)c.g);
        const __m256 baLow = _mm256_unpacklo_ps((__m256)c.b, one);
        const __m256 baHigh = _mm256_unpackhi_ps((__m256)c.b, one);
        const __m256 p0 = _mm256_shuffle_ps(rgLow, baLow, 0x44);  // pixels 0 and 4
        const __m256 p1 = _mm256_shuffle_ps(rgLow, baLow, 0xee);  // 1 and 5
        const __m256 p2 = _mm256_shuffle_ps(rgHigh, baHigh, 0x44);
        const __m256 p3 = _mm256_shuffle_ps(rgHigh, baHigh, 0xee);
        _mm256_storeu_ps(rgba, _mm256_permute2f128_ps(p0, p1, 0x20));
        _mm256_storeu_ps(rgba + 8, _mm256_permute2f128_ps(p2, p3, 0x20));
        _mm256_storeu_ps(rgba + 16, _mm256_permute2f128_ps(p0, p1, 0x31));
        _mm256_storeu_ps(rgba + 24, _mm256_permute2f128_ps(p2, p3, 0x31));
        return;
    }
#endif
    for (int i = 0; i < count; ++i) {
        rgba[i * 4 + 0] = c.r[i];
        rgba[i * 4 + 1] = c.g[i];
        rgba[i * 4 + 2] = c.b[i];
        rgba[i * 4 + 3] = 1.0f;
    }
}

// --- Where a mask can matter: the largest value of a plane over blocks ---

constexpr int block = 16;

struct BlockGrid {
    int columns, rows, x, y;  // blocks of the kernel's pixels from (x, y)
};

inline BlockGrid blockGrid(const KernelPlanes& planes) {
    return {(planes.width + block - 1) / block, (planes.height + block - 1) / block, planes.x,
            planes.y};
}

inline std::size_t blockFloats(const KernelPlanes& planes) {
    const BlockGrid g = blockGrid(planes);
    return std::size_t(g.columns) * std::size_t(g.rows);
}

// out[block] = the largest value of c over the block: whole blocks a vector at a time.
inline void blockMax(const Channel& c, const BlockGrid& g, float* out) {
    for (int by = 0; by < g.rows; ++by) {
        for (int bx = 0; bx < g.columns; ++bx) {
            const int x0 = g.x + bx * block, y0 = g.y + by * block;
            const int x1 = x0 + block < g.x + c.width ? x0 + block : g.x + c.width;
            const int y1 = y0 + block < g.y + c.height ? y0 + block : g.y + c.height;
            F v = splat(0);
            float m = 0;
            for (int y = y0; y < y1; ++y) {
                const float* row = c.origin + std::ptrdiff_t(y) * c.stride;
                int x = x0;
                for (; x + lanes <= x1; x += lanes)
                    v = vmax(v, load(row + x));
                for (; x < x1; ++x)
                    m = row[x] > m ? row[x] : m;
            }
            for (int i = 0; i < lanes; ++i)
                m = v[i] > m ? v[i] : m;
            out[by * g.columns + bx] = m;
        }
    }
}

// out[block] = the largest of blocks over the blocks (bx + dx0 … bx + dx1, by + dy0 …
// by + dy1) around it; scratch holds as many floats as out.
inline void windowMax(const float* blocks, const BlockGrid& g, int dx0, int dx1, int dy0,
                      int dy1, float* scratch, float* out) {
    for (int by = 0; by < g.rows; ++by) {
        for (int bx = 0; bx < g.columns; ++bx) {
            float m = 0;
            for (int k = bx + dx0; k <= bx + dx1; ++k) {
                if (k >= 0 && k < g.columns)
                    m = blocks[by * g.columns + k] > m ? blocks[by * g.columns + k] : m;
            }
            scratch[by * g.columns + bx] = m;
        }
    }
    for (int by = 0; by < g.rows; ++by) {
        for (int bx = 0; bx < g.columns; ++bx) {
            float m = 0;
            for (int k = by + dy0; k <= by + dy1 && k < g.rows; ++k) {
                if (k >= 0)
                    m = scratch[k * g.columns + bx] > m ? scratch[k * g.columns + bx] : m;
            }
            out[by * g.columns + bx] = m;
        }
    }
}

// The same over the blocks of c.
inline void windowMax(const Channel& c, const BlockGrid& g, int dx0, int dx1, int dy0, int dy1,
                      float* scratch, float* out) {
    blockMax(c, g, out);
    windowMax(out, g, dx0, dx1, dy0, dy1, scratch, out);
}

// The block of each lane's pixel coordinate, clamped to the count blocks.
static_assert(block == 16, "blockOf divides by shifting");
TAVORIX_HOT I blockOf(F at, int count) {
    I b = __builtin_convertvector(vfloor(at), I) >> 4;
    b = b & ~(b < 0);
    const I beyond = b > count - 1;
    return (b & ~beyond) | ((I{} + (count - 1)) & beyond);
}

// Each lane's value of a block grid over the bilinear taps at (px, py): for a grid of window
// maxima over (bx … bx + 1, by … by + 1) a bound of the sample there (taps outside the kernel's
// pixels read 0, and count with the nearest block).
TAVORIX_HOT F blockBound(const float* grid, const BlockGrid& g, const Channel& c, F px, F py) {
    const F u = clamp(px - 0.5f - float(c.x), -1.0f, float(c.width));
    const F v = clamp(py - 0.5f - float(c.y), -1.0f, float(c.height));
    const I index = blockOf(v, g.rows) * g.columns + blockOf(u, g.columns);
#if defined(TAVORIX_KERNEL_GATHER)
    return (F)_mm256_i32gather_ps(grid, (__m256i)index, 4);
#else
    F r;
    for (int i = 0; i < lanes; ++i)
        r[i] = grid[index[i]];
    return r;
#endif
}

// The window maximum for the pixels x … x + lanes − 1 of row y.
inline float windowAt(const float* grid, const BlockGrid& g, int x, int y) {
    const int by = (y - g.y) / block;
    const int b0 = (x - g.x) / block;
    int b1 = (x + lanes - 1 - g.x) / block;
    b1 = b1 < g.columns ? b1 : g.columns - 1;
    float m = grid[by * g.columns + b0];
    for (int b = b0 + 1; b <= b1; ++b)
        m = grid[by * g.columns + b] > m ? grid[by * g.columns + b] : m;
    return m;
}

}  // namespace
