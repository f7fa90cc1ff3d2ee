// The eight effect kernels, and the lights of three of them in one pass, as row code over
// KernelPlanes, on the vectors of KernelVectors.inl. Each works on
// `lanes` pixels at a time with p = the pixel centres of the working space, and skips only
// work whose result the formula makes zero (or leaves unused), so that it gives what the full
// formula gives.

#include "effects/kernels/KernelVectors.inl"

namespace {

// The working-space centres of pixels x … x + lanes − 1.
inline F centres(int x) {
    return laneOffsets() + (float(x) + 0.5f);
}

inline int count(int x, int x1) {
    return x1 - x < lanes ? x1 - x : lanes;
}

// --- cartoon (img, mask) ---

inline F luma(const Rgb& c) {
    return c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
}

// The taps of the quadrants, p + d·(i, j)·2.6 for i and j from 0 to 3: along each axis the
// offsets m·2.6 for m from −3 to 3, as bilinear shifts of whole pixels and a fraction.
struct CartoonTaps {
    Shift axis[7];  // m + 3; dx and fx the offset's
    CartoonTaps() {
        for (int m = -3; m <= 3; ++m)
            axis[m + 3] = shift(float(m) * 2.6f, 0);
    }
};

// The rows of a band's neighbourhood, kept for as long as any of its rows reads them, over the
// columns the band's pixels reach: the luma; the luma bilinear between each column and the next
// at each tap column's fraction; and per colour channel the sum of a quadrant's four taps
// along the row, bilinear, to the right and to the left.
constexpr int cartoonReach = 8;  // rows the taps read above and below a pixel (bilinear included)
constexpr int cartoonSlots = 2 * cartoonReach + 1;
constexpr int cartoonTables = 1 + 6 + 6;

// The band is done in strips of columns, so that the tables of a strip stay in the cache. The
// short loops over taps, rows and quadrants are unrolled (at -O2 the compiler keeps them
// rolled), so that their indices, offsets and weights are constants rather than loads.
constexpr int cartoonStripWidth = 256;

inline int cartoonColumns(const KernelPlanes&) {
    return cartoonStripWidth + lanes + 3 * cartoonReach;
}

std::size_t cartoonBandFloats(const KernelPlanes& planes) {
    return std::size_t(cartoonSlots) * cartoonTables * std::size_t(cartoonColumns(planes));
}

struct CartoonRow {
    const float* luma;
    const float* between[7];  // by tap column; the middle one (fraction 0) is the luma
    const float* right[3];    // red, green, blue
    const float* left[3];
};

// The tables of the row in its slot; column 0 is working-space x = from.
inline CartoonRow cartoonRow(const float* slot, int columns) {
    CartoonRow r;
    r.luma = slot;
    for (int k = 0, t = 1; k < 7; ++k)
        r.between[k] = k == 3 ? slot : slot + std::ptrdiff_t(t++) * columns;
    for (int c = 0; c < 3; ++c) {
        r.right[c] = slot + std::ptrdiff_t(7 + c) * columns;
        r.left[c] = slot + std::ptrdiff_t(10 + c) * columns;
    }
    return r;
}

// Fills the tables of row y for the pixels from … from + span − 1 (span a multiple of lanes),
// their reach included: columns from − reach … on.
void fillCartoonRow(const Picture& img, const CartoonTaps& taps, int y, int from, int span,
                   float* slot, int columns) {
    const int origin = from - cartoonReach;
    const std::ptrdiff_t row = std::ptrdiff_t(y) * img.r.stride;
    const float* planes[3] = {img.r.origin + row, img.g.origin + row, img.b.origin + row};
    float* luma = slot;
    for (int t = 0; t < span + 3 * cartoonReach; t += lanes) {
        const int x = origin + t;
        const F l = load(planes[0] + x) * 0.3f + load(planes[1] + x) * 0.59f +
                    load(planes[2] + x) * 0.11f;
        __builtin_memcpy(luma + t, &l, sizeof l);
    }
    for (int k = 0, table = 1; k < 7; ++k) {
        if (k == 3)
            continue;
        float* out = slot + std::ptrdiff_t(table++) * columns;
        const F wx = splat(taps.axis[k].fx);
        for (int t = 0; t < span + 2 * cartoonReach; t += lanes) {
            const F v = mix(load(luma + t), load(luma + t + 1), wx);
            __builtin_memcpy(out + t, &v, sizeof v);
        }
    }
    for (int c = 0; c < 3; ++c) {
        for (int side = 0; side < 2; ++side) {
            float* out = slot + std::ptrdiff_t(7 + 3 * side + c) * columns;
            const int sign = side == 0 ? 1 : -1;
            for (int t = cartoonReach; t < span + cartoonReach; t += lanes) {
                const float* p = planes[c] + origin + t;
                F sum = splat(0);
                #pragma GCC unroll 16
                for (int i = 0; i < 4; ++i) {
                    const Shift& s = taps.axis[3 + sign * i];
                    sum = sum + mix(load(p + s.dx), load(p + s.dx + 1), splat(s.fx));
                }
                __builtin_memcpy(out + t, &sum, sizeof sum);
            }
        }
    }
}

void cartoonStrip(const KernelPlanes& planes, float* scratch, int y0, int y1, int x0, int x1,
                  float* rgba, std::ptrdiff_t stride) {
    const Picture img = picture(planes, 0);
    const Channel mask = channel(planes, 3);
    const CartoonTaps taps;
    // The columns of the pixels that need the filter (mask from 0.05 on) anywhere in the band.
    int from = x1, to = x0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; x += lanes) {
            if (!all(at(mask, x, y) < 0.05f)) {
                from = x < from ? x : from;
                to = x + lanes > to ? x + lanes : to;
            }
        }
    }
    const int columns = cartoonColumns(planes);
    const int origin = from - cartoonReach;
    const auto slot = [&](int y) {
        return scratch + std::ptrdiff_t((y - y0 + cartoonReach) % cartoonSlots) * cartoonTables *
                             columns;
    };
    // The rows from `next` on have no tables yet.
    int next = y0 - cartoonReach;
    // Quadrant q's direction.
    const int directions[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (int y = y0; y < y1; ++y) {
        float* out = rgba + (y - y0) * stride;
        bool made = false;
        CartoonRow rows[2 * cartoonReach + 1];  // rows y − reach … y + reach
        for (int x = x0; x < x1; x += lanes, out += 4 * lanes) {
            const F m = at(mask, x, y);
            const Rgb here = at(img, x, y);
            if (all(m < 0.05f)) {
                store(out, count(x, x1), here);
                continue;
            }
            if (!made) {
                for (int r = next > y - cartoonReach ? next : y - cartoonReach;
                     r <= y + cartoonReach; ++r) {
                    fillCartoonRow(img, taps, r, from, to - from, slot(r), columns);
                }
                next = y + cartoonReach + 1;
                for (int r = -cartoonReach; r <= cartoonReach; ++r)
                    rows[r + cartoonReach] = cartoonRow(slot(y + r), columns);
                made = true;
            }
            const int t = x - origin;
            const auto row = [&](int dy) -> const CartoonRow& { return rows[dy + cartoonReach]; };
            // The luma at each of the 7 × 7 points p + (m, n)·2.6, bilinear as sample() reads it.
            F grid49[7][7];
            #pragma GCC unroll 16
            for (int n = 0; n < 7; ++n) {
                const Shift& v = taps.axis[n];
                const CartoonRow& top = row(v.dx);
                const CartoonRow& bottom = row(v.dx + 1);
                const F fy = splat(v.fx);
                #pragma GCC unroll 16
                for (int k = 0; k < 7; ++k) {
                    const int c = t + taps.axis[k].dx;
                    grid49[n][k] = mix(load(top.between[k] + c), load(bottom.between[k] + c), fy);
                }
            }
            // The most uniform quadrant by its spread of luma; its mean colour only where some
            // lane chose it.
            F best = splat(1000000.0f), choice = splat(0);
            #pragma GCC unroll 16
            for (int q = 0; q < 4; ++q) {
                F l1 = splat(0), l2 = splat(0);
                #pragma GCC unroll 16
                for (int j = 0; j < 4; ++j) {
                    #pragma GCC unroll 16
                    for (int i = 0; i < 4; ++i) {
                        const F l = grid49[directions[q][1] * j + 3][directions[q][0] * i + 3];
                        l1 = l1 + l;
                        l2 = l2 + l * l;
                    }
                }
                const F spread = l2 / 16.0f - l1 * l1 / 256.0f;
                const I better = spread < best;
                best = select(better, spread, best);
                choice = select(better, splat(float(q)), choice);
            }
            Rgb paint = {splat(0), splat(0), splat(0)};
            #pragma GCC unroll 16
            for (int q = 0; q < 4; ++q) {
                const I chosen = choice == float(q);
                if (!any(chosen))
                    continue;
                F sum[3] = {splat(0), splat(0), splat(0)};
                #pragma GCC unroll 16
                for (int j = 0; j < 4; ++j) {
                    const Shift& v = taps.axis[3 + directions[q][1] * j];
                    const CartoonRow& top = row(v.dx);
                    const CartoonRow& bottom = row(v.dx + 1);
                    const F fy = splat(v.fx);
                    #pragma GCC unroll 16
                    for (int c = 0; c < 3; ++c) {
                        const float* a = directions[q][0] > 0 ? top.right[c] : top.left[c];
                        const float* b = directions[q][0] > 0 ? bottom.right[c] : bottom.left[c];
                        sum[c] = sum[c] + mix(load(a + t), load(b + t), fy);
                    }
                }
                paint = select(chosen, Rgb{sum[0], sum[1], sum[2]} * splat(1.0f / 16.0f), paint);
            }
            const F l = luma(paint);
            const F f = fract(6.0f * l);
            const F flat = (vfloor(6.0f * l) + smoothstep(0.35f, 0.65f, f)) / 6.0f + 0.04f;
            const F lift = flat / vmax(l, splat(0.02f));
            paint = Rgb{mix(flat, paint.r * lift, splat(1.45f)),
                        mix(flat, paint.g * lift, splat(1.45f)),
                        mix(flat, paint.b * lift, splat(1.45f))} *
                    splat(1.08f);
            F gx = splat(0), gy = splat(0);
            #pragma GCC unroll 16
            for (int i = -1; i <= 1; ++i) {
                const float w = i == 0 ? 2.0f : 1.0f;
                const float* across = row(3 * i).luma + t;
                gx = gx + w * (load(across + 3) - load(across - 3));
                gy = gy + w * (load(row(3).luma + t + 3 * i) - load(row(-3).luma + t + 3 * i));
            }
            const F ink = smoothstep(0.22f, 0.5f, vsqrt(gx * gx + gy * gy));
            const F outline = 1.0f - smoothstep(0.0f, 0.45f, vabs(m - 0.5f));
            const F k = vmax(0.85f * ink, outline);
            paint = Rgb{mix(clamp(paint.r, 0, 1), splat(0.03f), k),
                        mix(clamp(paint.g, 0, 1), splat(0.03f), k),
                        mix(clamp(paint.b, 0, 1), splat(0.06f), k)};
            const Rgb result = mix(here, paint, smoothstep(0.05f, 0.5f, m));
            store(out, count(x, x1), select(m < 0.02f, here, result));
        }
    }
}

void cartoonBand(const KernelPlanes& planes, const float*, float* scratch, int y0, int y1, int x0,
                 int x1, float* rgba, std::ptrdiff_t stride) {
    for (int x = x0; x < x1; x += cartoonStripWidth) {
        const int end = x1 - x > cartoonStripWidth ? x + cartoonStripWidth : x1;
        cartoonStrip(planes, scratch, y0, y1, x, end, rgba + 4 * (x - x0), stride);
    }
}

// Where a light writes what it makes: opaque RGBA rows (the kernel's own output), or the three
// planes of a row that the next light of the lights pass reads as its picture.
struct RgbaSink {
    float* rgba;  // pixel x0
    int x0;
    void put(int x, int n, const Rgb& c) const { store(rgba + 4 * (x - x0), n, c); }
};

struct PlanarSink {
    float* r;  // pixel x0; whole vectors are written
    float* g;
    float* b;
    int x0;
    void put(int x, int, const Rgb& c) const {
        __builtin_memcpy(r + (x - x0), &c.r, sizeof c.r);
        __builtin_memcpy(g + (x - x0), &c.g, sizeof c.g);
        __builtin_memcpy(b + (x - x0), &c.b, sizeof c.b);
    }
};

// --- neon (img, line, wide; time, amount) ---

// Row y of neon over the picture img.
template <class Sink>
void neonLit(const KernelPlanes& planes, const Picture& img, int y, int x0, int x1,
             const Sink& out) {
    const Channel line = channel(planes, 3), wide = channel(planes, 4);
    const float time = planes.numbers[0], amount = planes.numbers[1];
    const F py = splat(float(y) + 0.5f);
    for (int x = x0; x < x1; x += lanes) {
        const Rgb here = at(img, x, y);
        const F l = 1.0f - smoothstep(0.0f, 0.34f, vabs(at(line, x, y) - 0.5f));
        const F g = clamp(at(wide, x, y), 0, 1);
        const F band = 4.0f * g * (1.0f - g);
        if (all((l == 0.0f) & (band == 0.0f))) {
            out.put(x, count(x, x1), glow(here, Rgb{splat(0), splat(0), splat(0)}));
            continue;
        }
        const F px = centres(x);
        const F angle = vatan2(py - 420.0f, px - 960.0f);
        const F wave = 0.5f + 0.5f * vcos(2.0f * angle - 3.5f * time);
        const F run = 0.7f + 0.8f * (wave * wave * wave * wave * wave);
        const Rgb c = hue(angle / 6.2832f + 0.1f * time) * splat(0.85f) +
                      Rgb{splat(0.15f), splat(0.15f), splat(0.15f)};
        const F spread = band * band * 0.6f;
        const Rgb light = Rgb{c.r * spread + (0.6f * c.r + 0.4f) * l,
                              c.g * spread + (0.6f * c.g + 0.4f) * l,
                              c.b * spread + (0.6f * c.b + 0.4f) * l} *
                          (run * amount);
        out.put(x, count(x, x1), glow(here, light));
    }
}

void neonRow(const KernelPlanes& planes, const float*, float*, int y, int x0, int x1, float* out) {
    neonLit(planes, picture(planes, 0), y, x0, x1, RgbaSink{out, x0});
}

// --- fire (img, mask, soft, wide; time, amount) ---

// The floats of a row's noise tables on a render thread.
constexpr int rowTableFloats = 16384;


// A noise along a row at one lattice row, blended between its two lattice columns at every
// pixel column: the first half of noise's bilinear blend, shared by the rows between two
// lattice rows. Kept per render thread, two lattice rows per noise, and known by what makes
// it: the lattice row, what maps the columns to the noise's x (two numbers) and the columns.
// A render thread hands the same memory to every kernel it runs, so the key also says whose
// rows these are (layout: which kernel keeps them where, and the vector width).
struct LatticeRowKey {
    float iy = 0, a = 0, b = 0;
    int x = 0, width = 0, layout = 0;
    bool operator==(const LatticeRowKey&) const = default;
};

// The layouts of lattice rows: each kernel's own, and fire's and lightning's in the lights pass.
enum LatticeLayout { fireRows = 1, lightningRows, lightsFireRows, lightsLightningRows };

inline int latticeLayout(LatticeLayout layout) {
    return int(layout) * 64 + lanes;
}

// What the rows of a kernel of lattice rows keep on a render thread (PlaneKernel::threadFloats):
// the keys of `rows` lattice rows (zeros: none), the hash table and the lattice rows of
// `rowFloats` floats each.
struct LatticeRows {
    // The keys' floats, a whole number of cache lines.
    static std::size_t keyFloats(int rows) {
        return (std::size_t(rows) * sizeof(LatticeRowKey) / sizeof(float) + 15) / 16 * 16;
    }

    static std::size_t floats(int rows, std::size_t rowFloats) {
        return keyFloats(rows) + rowTableFloats + std::size_t(rows) * rowFloats;
    }

    LatticeRowKey* made;
    float* hashes;
    float* rows;

    LatticeRows(float* thread, int count)
        : made(reinterpret_cast<LatticeRowKey*>(thread)),
          hashes(thread + keyFloats(count)),
          rows(hashes + rowTableFloats) {}
};

// Where soft is above 0 within the reach of the flame samples: 44 pixels to each side, 253
// below, 2 above (the samples' bilinear footprint included).
// The sway's noise and the tongue's four octaves.
constexpr int fireNoises = 5;

// Two lattice rows of every noise over the widest span.
std::size_t fireThreadFloats(const KernelPlanes& planes) {
    return LatticeRows::floats(2 * fireNoises, std::size_t((planes.width + lanes - 1) / lanes * lanes));
}

std::size_t fireWorkspace(const KernelPlanes& planes) {
    return 2 * blockFloats(planes);
}

void firePrepare(const KernelPlanes& planes, float* workspace) {
    const BlockGrid g = blockGrid(planes);
    windowMax(channel(planes, 4), g, -3, 3, -16, 1, workspace + blockFloats(planes), workspace);
}

// Row y of fire over the picture img.
template <class Sink>
void fireLit(const KernelPlanes& planes, const Picture& img, const float* workspace, float* thread,
             LatticeLayout layout, int y, int x0, int x1, const Sink& out) {
    const Channel mask = channel(planes, 3), soft = channel(planes, 4), wide = channel(planes, 5);
    const float time = planes.numbers[0], amount = planes.numbers[1];
    const BlockGrid grid = blockGrid(planes);
    const F py = splat(float(y) + 0.5f);
    const float flicker = lane0(noise(splat(9.0f * time), splat(1.0f)));
    // The noises along the row: their y, and the x of the span's first and last vector.
    const F first = centres(x0), last = centres(x0 + (x1 - 1 - x0) / lanes * lanes);
    float ys[fireNoises], lo[fireNoises], hi[fireNoises];
    ys[0] = lane0((py - 420.0f * time) / 110.0f);
    lo[0] = lane0(first / 70.0f);
    hi[0] = (last / 70.0f)[lanes - 1];
    ys[1] = lane0((py - 560.0f * time) / 120.0f);
    lo[1] = lane0(first / 46.0f);
    hi[1] = (last / 46.0f)[lanes - 1];
    for (int j = 2; j < fireNoises; ++j) {
        ys[j] = lane0(nextOctave(splat(ys[j - 1])));
        lo[j] = lane0(nextOctave(splat(lo[j - 1])));
        hi[j] = lane0(nextOctave(splat(hi[j - 1])));
    }
    int floats = 0;
    for (int j = 0; j < fireNoises; ++j)
        floats += rowNoiseFloats(lo[j], hi[j]);
    // A span too long for the tables is made of shorter ones: every pixel is its own.
    if (floats > rowTableFloats) {
        const int middle = x0 + (x1 - x0) / (2 * lanes) * lanes;
        fireLit(planes, img, workspace, thread, layout, y, x0, middle, out);
        fireLit(planes, img, workspace, thread, layout, y, middle, x1, out);
        return;
    }
    const LatticeRows kept(thread, 2 * fireNoises);
    float* const hashes = kept.hashes;
    float* const rows = kept.rows;
    const auto made = reinterpret_cast<LatticeRowKey(*)[2]>(kept.made);
    const std::size_t rowFloats = std::size_t((x1 - x0 + lanes - 1) / lanes * lanes);
    // Noise j at lattice row iy over the span's columns, made on first use.
    const auto latticeRow = [&](int j, float iy) -> const float* {
        const int slot = int(iy) & 1;
        float* values = rows + (std::size_t(j) * 2 + std::size_t(slot)) * rowFloats;
        const LatticeRowKey key{iy, 0, 0, x0, x1 - x0, latticeLayout(layout)};
        if (made[j][slot] == key)
            return values;
        const RowNoise h =
            latticeHashes(__builtin_floorf(lo[j]), rowNoiseFloats(lo[j], hi[j]), iy, hashes);
        for (int x = x0; x < x1; x += lanes) {
            F u = centres(x) / (j == 0 ? 70.0f : 46.0f);
            for (int o = 1; o < j; ++o)
                u = nextOctave(u);
            const F v = noise(h, u);
            __builtin_memcpy(values + (x - x0), &v, sizeof v);
        }
        made[j][slot] = key;
        return values;
    };
    // Per noise the span's blends at the row's two lattice rows and the smoothed weight
    // between them, made on first use.
    const float* top[fireNoises];
    const float* bottom[fireNoises];
    F fy[fireNoises];
    bool ready = false;
    const auto rowNoiseAt = [&](int j, int x) {
        return mix(load(top[j] + (x - x0)), load(bottom[j] + (x - x0)), fy[j]);
    };
    for (int x = x0; x < x1; x += lanes) {
        const F px = centres(x);
        const F inside = smoothstep(0.3f, 0.8f, at(mask, x, y));
        F v = splat(0);
        // Fully inside the person the light is not used; with no soft mask in reach there is
        // no heat, and without heat v is 0 (tongue stays below 1).
        if (!all(inside == 1.0f) && windowAt(workspace, grid, x, y) > 0) {
            if (!ready) {
                for (int j = 0; j < fireNoises; ++j) {
                    const F along = splat(ys[j]);
                    const F iy = vfloor(along);
                    const F f = along - iy;
                    fy[j] = f * f * (3.0f - 2.0f * f);
                    top[j] = latticeRow(j, lane0(iy));
                    bottom[j] = latticeRow(j, lane0(iy) + 1.0f);
                }
                ready = true;
            }
            F heat = splat(0);
            const F swing = rowNoiseAt(0, x) - 0.5f;
            for (int i = 0; i < 14; ++i) {
                const float h = float(i) / 14.0f;
                // No later sample can raise the heat above 1 − h.
                if (all(heat >= 1.0f - h))
                    break;
                const F s = sampleAlongRow(soft, px + swing * (90.0f * h), lane0(py - 270.0f * h));
                heat = vmax(heat, s * (1.0f - h));
            }
            if (any(heat > 0)) {
                // fbm's sum over the tongue's octaves.
                F tongue = splat(0);
                float a = 0.5f;
                for (int j = 1; j < fireNoises; ++j) {
                    tongue = tongue + rowNoiseAt(j, x) * a;
                    a = a * 0.5f;
                }
                v = clamp(1.8f * heat - 1.1f * (1.0f - tongue / 0.94f), 0, 1);
            }
        }
        const F g = clamp(at(wide, x, y), 0, 1);
        const F warm = 0.45f * g;
        const Rgb light = {1.9f * v + 0.9f * warm, 1.25f * (v * v) + 0.3f * warm,
                           0.5f * (v * v * v) + 0.05f * warm};
        const Rgb here = at(img, x, y);
        const F edge = 4.0f * g * (1.0f - g) * (0.7f + 0.3f * flicker) * smoothstep(1.0f, 0.55f, g);
        const Rgb rim = {here.r + 0.5f * edge, here.g + 0.2f * edge, here.b + 0.03f * edge};
        out.put(x, count(x, x1), mix(here, mix(glow(here, light), rim, inside), splat(amount)));
    }
}

void fireRow(const KernelPlanes& planes, const float* workspace, float* thread, int y, int x0,
             int x1, float* out) {
    fireLit(planes, picture(planes, 0), workspace, thread, fireRows, y, x0, x1, RgbaSink{out, x0});
}

// --- lightning (img, mask, wide; time, amount) ---

// What the bolts are at this time: the same for every pixel.
struct Bolts {
    float seeds[4], shiftX[4], shiftY[4];
};

inline Bolts bolts(float time) {
    Bolts b;
    for (int k = 0; k < 4; ++k) {
        const float beat = __builtin_floorf(11.0f * time + 0.27f * float(k));
        b.seeds[k] = lane0(hash(splat(beat), splat(float(k))));
        b.shiftX[k] = 900.0f * b.seeds[k];
        b.shiftY[k] = 300.0f * float(k) - 60.0f * time;
    }
    return b;
}

// A bolt's six noises: where it is on, its jag's fbm (four octaves) and its fine jag.
constexpr int boltNoises = 6;

// The x argument of noise n of bolt k at pixel centres px, and its y at row centre py.
inline F boltX(const Bolts& b, int k, int n, F px) {
    if (n == 0)
        return (px + 3.0f * b.shiftX[k]) / 260.0f + 9.0f * b.seeds[k];
    if (n == 5)
        return (px + b.shiftX[k]) / 13.0f;
    F v = (px + b.shiftX[k]) / 62.0f;
    for (int o = 1; o < n; ++o)
        v = nextOctave(v);
    return v;
}

inline float boltY(const Bolts& b, int k, int n, F py) {
    if (n == 0)
        return lane0((py + 3.0f * b.shiftY[k]) / 260.0f + 9.0f * b.seeds[k]);
    if (n == 5)
        return lane0((py + b.shiftY[k]) / 13.0f);
    F v = (py + b.shiftY[k]) / 62.0f;
    for (int o = 1; o < n; ++o)
        v = nextOctave(v);
    return lane0(v);
}

// The noises' x arguments depend on the column alone: per bolt and noise, the first lattice
// column of a row's table, then per pixel column (and a vector past the last) where noise
// reads the table and its weight along x.
inline int boltColumns(const KernelPlanes& planes) {
    return planes.width + 2 * lanes;
}

// Two lattice rows of every bolt's noises over the planes' columns.
std::size_t lightningThreadFloats(const KernelPlanes& planes) {
    return LatticeRows::floats(2 * 4 * boltNoises, std::size_t(boltColumns(planes)));
}

std::size_t lightningWorkspace(const KernelPlanes& planes) {
    return 4 * boltNoises * (1 + 2 * std::size_t(boltColumns(planes)));
}

struct BoltColumns {
    const float* first;  // by bolt · boltNoises + noise
    const float* table;  // index, then weight, boltColumns floats each
    int columns;
    const float* index(int k, int n) const {
        return table + std::ptrdiff_t(2 * (k * boltNoises + n)) * columns;
    }
};

inline BoltColumns boltColumns(const KernelPlanes& planes, const float* workspace) {
    return {workspace, workspace + 4 * boltNoises, boltColumns(planes)};
}

// Where noise reads a row's table at the pixels from column c, from index(k, n).
TAVORIX_HOT RowNoiseTaps boltTaps(const float* index, int columns, int c) {
    return {(I)load(index + c), load(index + columns + c)};
}

void lightningPrepare(const KernelPlanes& planes, float* workspace) {
    const Bolts b = bolts(planes.numbers[0]);
    const BoltColumns columns = boltColumns(planes, workspace);
    float* table = workspace + 4 * boltNoises;
    for (int k = 0; k < 4; ++k) {
        for (int n = 0; n < boltNoises; ++n) {
            const float first = __builtin_floorf(lane0(boltX(b, k, n, centres(planes.x))));
            workspace[k * boltNoises + n] = first;
            float* index = table + (columns.index(k, n) - columns.table);
            float* weight = index + columns.columns;
            for (int c = 0; c + lanes <= columns.columns; c += lanes) {
                const RowNoiseTaps t = rowNoiseTaps(first, boltX(b, k, n, centres(planes.x + c)));
                __builtin_memcpy(index + c, &t.k, sizeof t.k);
                __builtin_memcpy(weight + c, &t.fx, sizeof t.fx);
            }
        }
    }
}

// Row y of lightning over the picture img.
template <class Sink>
void lightningLit(const KernelPlanes& planes, const Picture& img, const float* workspace,
                  float* thread, LatticeLayout layout, int y, int x0, int x1, const Sink& out) {
    const Channel mask = channel(planes, 3), wide = channel(planes, 4);
    const float time = planes.numbers[0], amount = planes.numbers[1];
    const F py = splat(float(y) + 0.5f);
    const Bolts b = bolts(time);
    const BoltColumns columns = boltColumns(planes, workspace);
    const float flicker = lane0(hash(splat(__builtin_floorf(14.0f * time)), splat(5.0f)));
    // The hashes of a lattice row span every column of the planes, so that the columns'
    // indices hold.
    const F last = centres(planes.x + columns.columns - 1);
    int floats[4 * boltNoises];
    int total = 0;
    for (int k = 0; k < 4; ++k) {
        for (int n = 0; n < boltNoises; ++n) {
            floats[k * boltNoises + n] =
                rowNoiseFloats(columns.first[k * boltNoises + n], lane0(boltX(b, k, n, last)));
            total += floats[k * boltNoises + n];
        }
    }
    const LatticeRows kept(thread, 2 * 4 * boltNoises);
    float* const hashes = kept.hashes;
    float* const rows = kept.rows;
    const auto made = reinterpret_cast<LatticeRowKey(*)[2]>(kept.made);
    const std::size_t rowFloats = std::size_t(columns.columns);
    // A row too wide for the tables reads the noises one by one.
    const bool tabled = total <= rowTableFloats;
    // Noise n of bolt k at lattice row iy, made on first use.
    const auto latticeRow = [&](int k, int n, float iy) -> const float* {
        const int at = k * boltNoises + n;
        const int slot = int(iy) & 1;
        float* values = rows + (std::size_t(at) * 2 + std::size_t(slot)) * rowFloats;
        const LatticeRowKey key{iy,          b.seeds[k],  b.shiftX[k],
                                planes.x,    planes.width, latticeLayout(layout)};
        if (made[at][slot] == key)
            return values;
        const RowNoise h = latticeHashes(columns.first[at], floats[at], iy, hashes);
        for (int c = 0; c + lanes <= columns.columns; c += lanes) {
            const F v = noise(h, boltTaps(columns.index(k, n), columns.columns, c));
            __builtin_memcpy(values + c, &v, sizeof v);
        }
        made[at][slot] = key;
        return values;
    };
    // Per bolt and noise, the pixel columns' blends at the row's two lattice rows and the
    // smoothed weight between them, made on the bolt's first use in the row.
    const float* top[4][boltNoises];
    const float* bottom[4][boltNoises];
    F fy[4][boltNoises];
    bool ready[4] = {};
    const auto bolt = [&](int k) {
        if (ready[k] || !tabled)
            return;
        for (int n = 0; n < boltNoises; ++n) {
            const F v = splat(boltY(b, k, n, py));
            const F iy = vfloor(v);
            F f = v - iy;
            fy[k][n] = f * f * (3.0f - 2.0f * f);
            top[k][n] = latticeRow(k, n, lane0(iy));
            bottom[k][n] = latticeRow(k, n, lane0(iy) + 1.0f);
        }
        ready[k] = true;
    };
    for (int x = x0; x < x1; x += lanes) {
        const F g = clamp(at(wide, x, y), 0, 1);
        const F gate = smoothstep(0.015f, 0.12f, g);
        F power = splat(0);
        if (any(gate > 0)) {
            const int c = x - planes.x;
            const F px = centres(x);
            for (int k = 0; k < 4; ++k) {
                if (b.seeds[k] < 0.12f)
                    continue;
                bolt(k);
                const auto boltNoise = [&](int n) {
                    return tabled ? mix(load(top[k][n] + c), load(bottom[k][n] + c), fy[k][n])
                                  : noise(boltX(b, k, n, px), splat(boltY(b, k, n, py)));
                };
                const F on = smoothstep(0.22f, 0.5f, boltNoise(0));
                if (!any(on > 0))
                    continue;
                F v = splat(0);
                float a = 0.5f;
                for (int o = 0; o < 4; ++o) {
                    v = v + boltNoise(1 + o) * a;
                    a = a * 0.5f;
                }
                const F jag = (v / 0.94f - 0.5f) * 0.75f + (boltNoise(5) - 0.5f) * 0.12f;
                const F d = vabs(g - 0.27f - 0.05f * float(k) - jag);
                power = power + on * 0.019f / (d + 0.008f) * gate;
            }
        }
        const F inside = smoothstep(0.4f, 0.9f, at(mask, x, y));
        power = power * (1.0f - 0.8f * inside);
        const F halo = 4.0f * g * (1.0f - g) * (0.22f + 0.10f * flicker) * (1.0f - 0.6f * inside);
        const F strong = vmin(power, splat(1.4f));
        const F white = strong * strong * strong * 0.35f;
        const Rgb light = {0.45f * power + 0.25f * halo + white, 0.65f * power + 0.35f * halo + white,
                           1.0f * power + 1.0f * halo + white};
        out.put(x, count(x, x1), glow(at(img, x, y), light * splat(amount)));
    }
}

void lightningRow(const KernelPlanes& planes, const float* workspace, float* thread, int y, int x0,
                  int x1, float* out) {
    lightningLit(planes, picture(planes, 0), workspace, thread, lightningRows, y, x0, x1,
                 RgbaSink{out, x0});
}

// --- the lights (img, mask, fire's soft and wide, lightning's wide, neon's line and wide;
// time, amount, and 1 or 0 for each of fire, lightning and neon) ---

// Fire, then lightning, then neon, those that are on, in one pass: each lights the row the
// one before it made, as the three kernels do one after another over whole pictures. Each
// light's workspace and thread memory follow the one before it; two rows of planes after
// them carry a row from one light to the next.

constexpr int lightCount = 3;

inline bool lightOn(const KernelPlanes& planes, int k) {
    return planes.numbers[2 + k] != 0;
}

// The planes of light k (fire, lightning, neon) as its own kernel reads them, in `own`.
inline KernelPlanes lightPlanes(const KernelPlanes& planes, int k, const float** own) {
    static constexpr int inputs[lightCount][3] = {{3, 4, 5}, {3, 6, -1}, {7, 8, -1}};
    int n = 0;
    for (; n < 3; ++n)
        own[n] = planes.planes[n];
    for (int i : inputs[k]) {
        if (i >= 0)
            own[n++] = planes.planes[i];
    }
    KernelPlanes view = planes;
    view.planes = own;
    view.planeCount = n;
    view.numberCount = 2;
    return view;
}

inline std::size_t lightsRowFloats(const KernelPlanes& planes) {
    return std::size_t((planes.width + lanes - 1) / lanes * lanes + lanes);
}

std::size_t lightsWorkspace(const KernelPlanes& planes) {
    return fireWorkspace(planes) + lightningWorkspace(planes);
}

void lightsPrepare(const KernelPlanes& planes, float* workspace) {
    // Fire's soft mask is the pass's plane 4 too.
    if (lightOn(planes, 0))
        firePrepare(planes, workspace);
    if (lightOn(planes, 1))
        lightningPrepare(planes, workspace + fireWorkspace(planes));
}

std::size_t lightsThreadFloats(const KernelPlanes& planes) {
    return fireThreadFloats(planes) + lightningThreadFloats(planes) + 6 * lightsRowFloats(planes);
}

// A row of three planes from pixel x0 read as a picture at any row.
inline Picture rowPicture(const PlanarSink& row, const KernelPlanes& planes) {
    const auto plane = [&](const float* p) {
        return Channel{p - row.x0, 0, planes.width, planes.height, planes.x, planes.y};
    };
    return {plane(row.r), plane(row.g), plane(row.b)};
}

void lightsRow(const KernelPlanes& planes, const float* workspace, float* thread, int y, int x0,
               int x1, float* out) {
    int last = lightCount - 1;
    while (last >= 0 && !lightOn(planes, last))
        --last;
    const RgbaSink rgba{out, x0};
    Picture img = picture(planes, 0);
    if (last < 0) {
        for (int x = x0; x < x1; x += lanes)
            rgba.put(x, count(x, x1), at(img, x, y));
        return;
    }
    const float* fireSpace = workspace;
    const float* lightningSpace = workspace + fireWorkspace(planes);
    float* fireThread = thread;
    float* lightningThread = thread + fireThreadFloats(planes);
    float* rows = lightningThread + lightningThreadFloats(planes);
    const std::size_t w = lightsRowFloats(planes);
    for (int k = 0; k <= last; ++k) {
        if (!lightOn(planes, k))
            continue;
        const float* own[6];
        const KernelPlanes view = lightPlanes(planes, k, own);
        float* row = rows + std::size_t(k % 2) * 3 * w;
        const PlanarSink planar{row, row + w, row + 2 * w, x0};
        const auto light = [&](const auto& sink) {
            if (k == 0)
                fireLit(view, img, fireSpace, fireThread, lightsFireRows, y, x0, x1, sink);
            else if (k == 1)
                lightningLit(view, img, lightningSpace, lightningThread, lightsLightningRows, y,
                             x0, x1, sink);
            else
                neonLit(view, img, y, x0, x1, sink);
        };
        if (k == last) {
            light(rgba);
        } else {
            light(planar);
            img = rowPicture(planar, planes);
        }
    }
}

// --- fireworks (img, mask; time) ---

// What a rocket is at this time: the same for every pixel.
struct Rocket {
    float id, t, cx, cy, h3;
    Rgb tint;
    float u, headX, headY;                         // while climbing
    float e, radius, fade, flash, tail, width;  // once burst
    Rgb flashColour, sparkColour[3];
};

void fireworksRow(const KernelPlanes& planes, const float*, float*, int y, int x0, int x1, float* out) {
    const Picture img = picture(planes, 0);
    const Channel mask = channel(planes, 3);
    const float time = planes.numbers[0];
    const F py = splat(float(y) + 0.5f);
    Rocket rockets[6];
    for (int b = 0; b < 6; ++b) {
        Rocket& r = rockets[b];
        const float tt = time / 2.7f + 0.383f * float(b);
        r.id = __builtin_floorf(tt);
        r.t = tt - r.id;
        const float h1 = lane0(hash(splat(r.id), splat(float(b))));
        const float h2 = lane0(hash(splat(float(b) + 9.0f), splat(r.id)));
        r.h3 = lane0(hash(splat(r.id + 31.0f), splat(float(b) + 4.0f)));
        r.cx = 140.0f + 1640.0f * h1;
        r.cy = 600.0f + 380.0f * h2;
        r.tint = hue(splat(r.h3)) * splat(0.8f) + Rgb{splat(0.2f), splat(0.2f), splat(0.2f)};
        r.u = r.t / 0.22f;
        r.headX = r.cx + 5.0f * __builtin_sinf(9.0f * r.u);
        r.headY = r.cy * (1.0f - (1.0f - r.u) * (1.0f - r.u));
        r.e = (r.t - 0.22f) / 0.78f;
        r.radius = (1.0f - __builtin_expf(-3.4f * r.e)) * (240.0f + 170.0f * r.h3);
        r.fade = __builtin_powf(1.0f - r.e, 1.4f);
        r.flash = __builtin_expf(-26.0f * r.e);
        r.tail = 900.0f + 5200.0f * (1.0f - r.e) * r.e;
        r.width = 9.0f + 8.0f * (1.0f - r.e);
        r.flashColour = r.tint * splat(0.5f) + Rgb{splat(0.5f), splat(0.5f), splat(0.5f)};
        for (int s = 0; s < 3; ++s)
            r.sparkColour[s] = mix(r.tint, hue(splat(r.h3 + 0.18f * float(s))), splat(0.5f));
    }
    for (int x = x0; x < x1; x += lanes, out += 4 * lanes) {
        const F m = at(mask, x, y);
        const Rgb here = at(img, x, y);
        // mix(…, here, 1) is here: the person's pixels need no light.
        if (all(m >= 1.0f)) {
            store(out, count(x, x1), here);
            continue;
        }
        const F px = centres(x);
        Rgb light = {splat(0), splat(0), splat(0)};
        for (int b = 0; b < 6; ++b) {
            const Rocket& rocket = rockets[b];
            if (rocket.t < 0.22f) {
                const float u = rocket.u;
                const F dx = px - rocket.headX, dy = py - rocket.headY;
                // exp(−dx²/14) is 0 in float32 from |dx| = 40 on.
                if (!any(vabs(dx) < 40.0f))
                    continue;
                const F w = select(dy < 0, splat(2600.0f), splat(20.0f));
                // e^a · e^b as e^(a + b): the same up to the last bits.
                const F k = vexp(-(dx * dx) / 14.0f + -(dy * dy) / w) * (1.0f - 0.5f * u);
                light = light + Rgb{k, 0.8f * k, 0.5f * k};
                continue;
            }
            const float e = rocket.e, radius = rocket.radius, fade = rocket.fade;
            const F vx = px - rocket.cx, vy = py - rocket.cy + 150.0f * e * e;
            const F r = vsqrt(vx * vx + vy * vy);
            // A flash faded below 2^-24 adds less than a millionth of a level, and so does one
            // spread below e^-17 (< 2^-24) in every lane.
            const F spread = -(r * r) / 14000.0f;
            if (rocket.flash >= 0x1p-24f && any(spread >= -17.0f))
                light = light + rocket.flashColour * (rocket.flash * vexp(spread));
            const I near = r <= 1.2f * radius + 30.0f;
            if (!any(near))
                continue;
            const F turn = vatan2(vy, vx) / 6.28318f + 0.5f;
            const float tail = rocket.tail, width = rocket.width;
            for (int s = 0; s < 3; ++s) {
                const float n = float(30 - 8 * s);
                const F sector = vfloor(turn * n);
                const F h = hash(sector + float(50 * s), splat(rocket.id + 13.0f * float(b)));
                const F off = (turn * n - sector - 0.5f - (h - 0.5f) * 0.5f) / n * 6.28318f;
                const F side = r * vsin(off);
                const F along = r - radius * (1.0f - 0.3f * float(s)) * (0.86f + 0.14f * h);
                const F across = -(side * side) / width;
                const F behind = -(along * along) / select(along < 0, splat(tail), splat(26.0f));
                // Where the exponents add up to less than −20 the spark is below 2^-28, far
                // under a thousandth of a level.
                if (!any(near & (across + behind >= -20.0f)))
                    continue;
                const F spark = vexp(across + behind);
                F blink = splat(1.0f);
                if (e > 0.5f) {
                    blink = 0.5f + 0.5f * step(splat(0.4f), hash(sector, splat(__builtin_floorf(
                                                                             16.0f * time))));
                }
                const F amount = select(near, spark * fade * blink * 1.7f, splat(0));
                light = light + rocket.sparkColour[s] * amount;
            }
        }
        store(out, count(x, x1), mix(glow(here, light), here, m));
    }
}

// --- dust (img, empty, mask; progress) ---

// A grain of layer k leaves its source cell at q and is blown to q + wind(q), the wind
// (1500 + 420k, 260 + 190k)·b² plus turbulence ((noise(q/160 + 7k), noise(q/160 + 40 + 5k)) −
// 0.5)·300b, b = max(windAge(q), 0). Where a point's grain comes from is worked out on a grid of
// nodes every 8 pixels (at 8i + 4, 8j + 4) and interpolated between them, rows first: a smooth
// map from the frame to the sources, so that a grain keeps its cell, its colour and its shape
// from frame to frame.
constexpr int dustSpacing = 8;
constexpr float dustOffset = 4.0f;  // of the first node
constexpr int dustLayers = 3;

// index clamped to 0 … count − 1.
TAVORIX_HOT I within(I index, int count) {
    index = index & ~(index < 0);
    const I beyond = index > count - 1;
    return (index & ~beyond) | ((I{} + (count - 1)) & beyond);
}

TAVORIX_HOT F gatherAt(const float* table, I index) {
#if defined(TAVORIX_KERNEL_GATHER)
    return (F)_mm256_i32gather_ps(table, (__m256i)index, 4);
#else
    F r;
    for (int i = 0; i < lanes; ++i)
        r[i] = table[index[i]];
    return r;
#endif
}

// The nodes of a row at the columns of consecutive pixels, which span at most two.
TAVORIX_HOT F nodeAt(const float* row, I column) {
#if defined(TAVORIX_KERNEL_GATHER)
    const int first = column[0];
    return permute(load(row + first), column - first);
#else
    return gatherAt(row, column);
#endif
}

struct DustGrid {
    int i0, j0, columns, rows, stride;  // stride: columns rounded up to whole vectors

    std::size_t planeFloats() const { return std::size_t(stride) * std::size_t(rows); }
};

inline int dustNode(float at) {
    return int(__builtin_floorf((at - dustOffset) / float(dustSpacing)));
}

inline DustGrid dustGrid(const KernelPlanes& planes) {
    DustGrid g;
    g.i0 = dustNode(float(planes.x) + 0.5f);
    g.j0 = dustNode(float(planes.y) + 0.5f);
    g.columns = dustNode(float(planes.x + planes.width) - 0.5f) + 2 - g.i0;
    g.rows = dustNode(float(planes.y + planes.height) - 0.5f) + 2 - g.j0;
    g.stride = (g.columns + lanes - 1) / lanes * lanes;
    return g;
}

// The wind's strength along each axis for layer k, and its rate of age along the wind.
struct DustWind {
    float vx, vy, rate;
};

inline DustWind dustWind(int k) {
    const float vx = 1500.0f + 420.0f * float(k), vy = 260.0f + 190.0f * float(k);
    return {vx, vy, vx * (0.55f / 1920.0f) + vy * (0.15f / 1080.0f)};
}

// The source q of the grain blown to p without turbulence: q = p − v·b², b = windAge(q) the
// root of b = windAge(p) − rate·b² (windAge is linear), 0 where windAge(p) ≤ 0.
TAVORIX_HOT void dustCalm(const DustWind& w, F px, F py, float progress, F& qx, F& qy) {
    const F s = windAge(px, py, progress);
    F b = 2.0f * s / (1.0f + vsqrt(vmax(1.0f + 4.0f * w.rate * s, splat(1.0f))));
    b = select(s > 0, b, splat(0));
    qx = px - w.vx * (b * b);
    qy = py - w.vy * (b * b);
}

void dustSources(const DustGrid& g, int k, float progress, int j, float* sx, float* sy) {
    const DustWind w = dustWind(k);
    const F py = splat(float(dustSpacing * (g.j0 + j)) + dustOffset);
    for (int c = 0; c < g.stride; c += lanes) {
        const F px = (laneOffsets() + float(g.i0 + c)) * float(dustSpacing) + dustOffset;
        F qx, qy;
        dustCalm(w, px, py, progress, qx, qy);
        // Without age at p the source is p itself, and stays so.
        if (any(windAge(px, py, progress) > 0)) {
            for (int n = 0; n < 2; ++n) {
                const F b = vmax(windAge(qx, qy, progress), splat(0));
                const F tx = (noise(qx / 160.0f + 7.0f * float(k), qy / 160.0f + 7.0f * float(k)) -
                              0.5f) * 300.0f * b;
                const F ty = (noise(qx / 160.0f + 40.0f + 5.0f * float(k),
                                    qy / 160.0f + 40.0f + 5.0f * float(k)) - 0.5f) * 300.0f * b;
                dustCalm(w, px - tx, py - ty, progress, qx, qy);
            }
        }
        __builtin_memcpy(sx + c, &qx, sizeof qx);
        __builtin_memcpy(sy + c, &qy, sizeof qy);
    }
}

// The grains' cells of one size over the kernel's pixels, a cell more on every side: a cell
// whose centre lies outside the pixels reads the zeros around them, so has no grain.
struct DustCells {
    int x0, y0, columns, rows, stride;

    std::size_t floats() const { return std::size_t(stride) * std::size_t(rows); }
};

inline DustCells dustCells(const KernelPlanes& planes, int size) {
    const auto cell = [size](int at) { return int(__builtin_floorf(float(at) / float(size))); };
    DustCells c;
    c.x0 = cell(planes.x) - 1;
    c.y0 = cell(planes.y) - 1;
    c.columns = cell(planes.x + planes.width) + 2 - c.x0;
    c.rows = cell(planes.y + planes.height) + 2 - c.y0;
    c.stride = (c.columns + lanes - 1) / lanes * lanes;
    return c;
}

std::size_t dustWorkspace(const KernelPlanes& planes) {
    const std::size_t grid = dustGrid(planes).planeFloats();
    const std::size_t cells = dustCells(planes, 3).floats() + dustCells(planes, 4).floats();
    return 3 * dustLayers * grid + 4 * cells + 2 * blockFloats(planes);
}

// Whether a pixel between nodes (i, j) and (i + 1, j + 1) may show a grain of layer k: its
// source is a blend of the four nodes' sources, its cell's centre within 2 pixels of that. No
// grain where the cell's age (windAge, linear: 0.013 at most over 30 pixels) is −0.06 or
// below, nor where it is 0.5 or above (keep is 0); nor, for sources within 28 pixels of each
// other, where the mask is 0.5 or less within 32 pixels of the first (near, the blocks' maxima
// over two blocks around).
void dustReach(const DustGrid& g, const float* sx, const float* sy, const float* near,
               const BlockGrid& blocks, const Channel& mask, float progress, int j, float* out) {
    const std::ptrdiff_t top = std::ptrdiff_t(j) * g.stride;
    // The last row of nodes begins no pixel's quad: its flags are never read.
    const std::ptrdiff_t bottom = j + 1 < g.rows ? top + g.stride : top;
    for (int c = 0; c < g.stride; c += lanes) {
        const F firstX = load(sx + top + c), firstY = load(sy + top + c);
        F x0 = firstX, x1 = firstX, y0 = firstY, y1 = firstY;
        const std::ptrdiff_t corners[4] = {top + c, top + c + 1, bottom + c, bottom + c + 1};
        for (const std::ptrdiff_t at : corners) {
            x0 = vmin(x0, load(sx + at));
            x1 = vmax(x1, load(sx + at));
            y0 = vmin(y0, load(sy + at));
            y1 = vmax(y1, load(sy + at));
        }
        const I close = (x1 - x0 <= 28.0f) & (y1 - y0 <= 28.0f);
        const I person = ~close | (blockBound(near, blocks, mask, firstX, firstY) > 0.5f);
        const I reach = person & (windAge(x1, y1, progress) > -0.08f) &
                        (windAge(x0, y0, progress) < 0.52f);
        const F flag = select(reach, splat(1), splat(0));
        __builtin_memcpy(out + top + c, &flag, sizeof flag);
    }
}

// Per layer the sources' x, then their y, at every node; per layer whether a quad of nodes may
// show a grain; per cell of 3 and of 4 pixels the colour of the pixel of its centre and the
// windAge from which it crumbles; the mask's block maxima over two blocks around, and their
// scratch.
void dustPrepare(const KernelPlanes& planes, float* workspace) {
    const DustGrid g = dustGrid(planes);
    const float progress = planes.numbers[0];
    for (int k = 0; k < dustLayers; ++k) {
        float* sx = workspace + std::size_t(2 * k) * g.planeFloats();
        float* sy = sx + g.planeFloats();
        for (int j = 0; j < g.rows; ++j) {
            const std::ptrdiff_t row = std::ptrdiff_t(j) * g.stride;
            dustSources(g, k, progress, j, sx + row, sy + row);
        }
    }
    const BlockGrid blocks = blockGrid(planes);
    float* near = workspace + 3 * dustLayers * g.planeFloats() +
                  4 * (dustCells(planes, 3).floats() + dustCells(planes, 4).floats());
    windowMax(channel(planes, 6), blocks, -2, 2, -2, 2, near + blockFloats(planes), near);
    for (int k = 0; k < dustLayers; ++k) {
        const float* sx = workspace + std::size_t(2 * k) * g.planeFloats();
        float* flags = workspace + std::size_t(2 * dustLayers + k) * g.planeFloats();
        for (int j = 0; j < g.rows; ++j)
            dustReach(g, sx, sx + g.planeFloats(), near, blocks, channel(planes, 6), progress, j,
                      flags);
    }
    const Picture img = picture(planes, 0);
    const Channel mask = channel(planes, 6);
    float* table = workspace + 3 * dustLayers * g.planeFloats();
    for (int size = 3; size <= 4; ++size) {
        const DustCells c = dustCells(planes, size);
        for (int j = 0; j < c.rows; ++j) {
            const F cy = splat((float(c.y0 + j) + 0.5f) * float(size));
            for (int i = 0; i < c.stride; i += lanes) {
                const F cx = (laneOffsets() + float(c.x0 + i) + 0.5f) * float(size);
                // dustAge ≥ 0.07·hash as windAge ≥ 0.07·hash − dustRoughness: the same up to
                // the last bit; never off the person.
                F ready = splat(__builtin_inff());
                Rgb colour = {splat(0), splat(0), splat(0)};
                if (any(blockBound(near, blocks, mask, cx, cy) > 0.5f)) {
                    const F crumbles = 0.07f * hash(vfloor(cx / 3.0f), vfloor(cy / 3.0f)) -
                                       dustRoughness(cx, cy);
                    // The pixel of the centre: its value, as bilinear weights of 0 give.
                    const I index =
                        (__builtin_convertvector(laneOffsets(), I) + (c.x0 + i)) * size +
                        size / 2 + ((c.y0 + j) * size + size / 2) * int(mask.stride);
                    const F person = gatherAt(mask.origin, index);
                    colour = {gatherAt(img.r.origin, index), gatherAt(img.g.origin, index),
                              gatherAt(img.b.origin, index)};
                    ready = select(person > 0.5f, crumbles, ready);
                }
                const std::ptrdiff_t at = std::ptrdiff_t(j) * c.stride + i;
                __builtin_memcpy(table + at, &colour.r, sizeof colour.r);
                __builtin_memcpy(table + c.floats() + at, &colour.g, sizeof colour.g);
                __builtin_memcpy(table + 2 * c.floats() + at, &colour.b, sizeof colour.b);
                __builtin_memcpy(table + 3 * c.floats() + at, &ready, sizeof ready);
            }
        }
        table += 4 * c.floats();
    }
}

// A row's sources at every node column, blended between its two node rows (and a vector's
// reach past the last).
std::size_t dustThreadFloats(const KernelPlanes& planes) {
    return 2 * dustLayers * std::size_t(dustGrid(planes).stride) + lanes;
}

void dustRow(const KernelPlanes& planes, const float* workspace, float* thread, int y, int x0,
             int x1, float* out) {
    const Picture img = picture(planes, 0), empty = picture(planes, 3);
    const Channel mask = channel(planes, 6);
    const float progress = planes.numbers[0];
    const DustGrid g = dustGrid(planes);
    const DustCells cells3 = dustCells(planes, 3), cells4 = dustCells(planes, 4);
    const float* table3 = workspace + 3 * dustLayers * g.planeFloats();
    const float* table4 = table3 + 4 * cells3.floats();
    const F py = splat(float(y) + 0.5f);
    const F fade = smoothstep(0.0f, 0.3f, splat(progress));

    const float v = (float(y) + 0.5f - dustOffset) / float(dustSpacing);
    const float fv = __builtin_floorf(v);
    const F wy = splat(v - fv);
    const std::ptrdiff_t top = std::ptrdiff_t(int(fv) - g.j0) * g.stride;
    for (int t = 0; t < 2 * dustLayers; ++t) {
        const float* plane = workspace + std::size_t(t) * g.planeFloats();
        float* blended = thread + std::ptrdiff_t(t) * g.stride;
        for (int c = 0; c < g.stride; c += lanes) {
            const F r = mix(load(plane + top + c), load(plane + top + g.stride + c), wy);
            __builtin_memcpy(blended + c, &r, sizeof r);
        }
    }

    for (int x = x0; x < x1; x += lanes, out += 4 * lanes) {
        const F px = centres(x);
        const Rgb bg = at(empty, x, y), here = at(img, x, y);
        const F m = at(mask, x, y);
        Rgb col = mix(here, bg, fade);
        // mix(…, …, 0) is the first: outside the person the crumbling does not show.
        if (any(m != 0)) {
            const F a = dustAge(px, py, progress);
            const F gone = step(0.07f * hash(vfloor(px / 3.0f), vfloor(py / 3.0f)), a);
            col = mix(col, mix(here, bg, gone), m);
        }
        const F u = (px - dustOffset) / float(dustSpacing);
        const F fu = vfloor(u);
        const F wx = u - fu;
        // Lanes past the kernel's pixels are not kept; their index only has to be valid.
        const I column = within(__builtin_convertvector(fu, I) - g.i0, g.columns - 1);
        for (int k = 0; k < dustLayers; ++k) {
            const float* flags = workspace + std::size_t(2 * dustLayers + k) * g.planeFloats();
            if (!any(nodeAt(flags + top, column) > 0))
                continue;
            const float* sx = thread + std::ptrdiff_t(2 * k) * g.stride;
            const float* sy = sx + g.stride;
            const F qx = mix(nodeAt(sx, column), nodeAt(sx + 1, column), wx);
            const F qy = mix(nodeAt(sy, column), nodeAt(sy + 1, column), wx);
            const float size = float(3 + k % 2);
            const F cellX = vfloor(qx / size), cellY = vfloor(qy / size);
            const F cx = (cellX + 0.5f) * size, cy = (cellY + 0.5f) * size;
            const F age = windAge(cx, cy, progress);
            const F b = vmax(age, splat(0));
            const F keep = 0.5f * (1.0f - smoothstep(0.04f, 0.5f, b));
            I grain = hash(cellX + 91.0f * float(k), cellY + 91.0f * float(k)) < keep;
            if (!any(grain))
                continue;
            // A grain shows once its cell has crumbled off the person; cells outside the table
            // lie off the kernel's pixels, so off the person.
            const DustCells& cells = k % 2 == 0 ? cells3 : cells4;
            const float* table = k % 2 == 0 ? table3 : table4;
            const I i = __builtin_convertvector(cellX, I) - cells.x0;
            const I j = __builtin_convertvector(cellY, I) - cells.y0;
            grain = grain & (i >= 0) & (i < cells.columns) & (j >= 0) & (j < cells.rows);
            const I index = within(j, cells.rows) * cells.stride + within(i, cells.columns);
            grain = grain & (age >= gatherAt(table + 3 * cells.floats(), index));
            if (!any(grain))
                continue;
            const Rgb colour = {gatherAt(table, index), gatherAt(table + cells.floats(), index),
                                gatherAt(table + 2 * cells.floats(), index)};
            col = select(grain, colour * (1.0f - 0.5f * b), col);
        }
        store(out, count(x, x1), col);
    }
}

// --- pixels (img, empty, mask; progress) ---

constexpr int pixelBlock = 36;
constexpr int lastBlockRow = 30;

// Per block (column i, row j from the first row of the kernel's pixels to 30): its bottom, 1
// when it exists, and its colour.
struct BlockTable {
    int firstColumn, columns, firstRow, rows;
};

inline BlockTable blockTable(const KernelPlanes& planes) {
    const int i0 = int(__builtin_floorf(float(planes.x) / pixelBlock));
    const int i1 = int(__builtin_floorf(float(planes.x + planes.width) / pixelBlock));
    int j0 = int(__builtin_floorf(float(planes.y) / pixelBlock));
    j0 = j0 < lastBlockRow ? j0 : lastBlockRow;
    return {i0, i1 - i0 + 1, j0, lastBlockRow - j0 + 1};
}

std::size_t pixelsWorkspace(const KernelPlanes& planes) {
    const BlockTable t = blockTable(planes);
    return std::size_t(t.columns) * std::size_t(t.rows) * 5;
}

void pixelsPrepare(const KernelPlanes& planes, float* workspace) {
    const Picture img = picture(planes, 0);
    const Channel mask = channel(planes, 6);
    const float progress = planes.numbers[0];
    const BlockTable t = blockTable(planes);
    for (int jj = 0; jj < t.rows; ++jj) {
        for (int ii = 0; ii < t.columns; ++ii) {
            const float i = float(t.firstColumn + ii), j = float(t.firstRow + jj);
            const float h = lane0(hash(splat(i), splat(j)));
            float fall = progress - 0.08f - 0.3f * h - j * pixelBlock / 1080.0f * 0.35f;
            fall = fall > 0 ? fall : 0;
            const float cx = (i + 0.5f) * pixelBlock, cy = (j + 0.5f) * pixelBlock;
            const Rgb centre = sample(img, splat(cx), splat(cy));
            const Rgb up = sample(img, splat(cx + 8.0f), splat(cy + 8.0f));
            const Rgb down = sample(img, splat(cx - 8.0f), splat(cy - 8.0f));
            float* entry = workspace + (std::size_t(jj) * std::size_t(t.columns) + std::size_t(ii)) * 5;
            entry[0] = j * pixelBlock - 16000.0f * (fall * fall);
            entry[1] = lane0(sample(mask, splat(cx), splat(cy))) < 0.5f ? 0.0f : 1.0f;
            entry[2] = lane0((centre.r + up.r + down.r) / 3.0f);
            entry[3] = lane0((centre.g + up.g + down.g) / 3.0f);
            entry[4] = lane0((centre.b + up.b + down.b) / 3.0f);
        }
    }
}

void pixelsRow(const KernelPlanes& planes, const float* workspace, float*, int y, int x0, int x1,
               float* out) {
    const Picture img = picture(planes, 0), empty = picture(planes, 3);
    const Channel mask = channel(planes, 6);
    const float progress = planes.numbers[0];
    const BlockTable table = blockTable(planes);
    const float py = float(y) + 0.5f;
    const F w = smoothstep(0.0f, 0.07f, splat(progress));
    const F fade = smoothstep(0.0f, 0.3f, splat(progress));
    const int first = int(__builtin_floorf(py / pixelBlock));
    int x = x0;
    while (x < x1) {
        const int i = int(__builtin_floorf((float(x) + 0.5f) / pixelBlock));
        const int end = (i + 1) * pixelBlock < x1 ? (i + 1) * pixelBlock : x1;
        // The block that covers this row of column i, if any: the same for the whole span.
        const float* found = nullptr;
        for (int n = 0; n <= 30; ++n) {
            const int j = first + n;
            if (j > lastBlockRow)
                break;
            if (j < table.firstRow)
                continue;
            const float* entry = workspace + (std::size_t(j - table.firstRow) * std::size_t(table.columns) +
                                              std::size_t(i - table.firstColumn)) *
                                                 5;
            if (py < entry[0] || py >= entry[0] + pixelBlock)
                continue;
            if (entry[1] == 0)
                continue;
            found = entry;
            break;
        }
        for (; x < end; x += lanes, out += 4 * lanes) {
            const int n = count(x, end);
            const Rgb bg = at(empty, x, y), here = at(img, x, y);
            const F m = at(mask, x, y);
            Rgb col = mix(mix(here, bg, fade), mix(here, bg, w), m);
            if (found != nullptr) {
                const F ux = (centres(x) - float(i * pixelBlock)) / float(pixelBlock);
                const F uy = splat((py - found[0]) / float(pixelBlock));
                const F edge = vmin(vmin(ux, uy), vmin(1.0f - ux, 1.0f - uy));
                const I thin = edge < 0.07f;
                const F shade = select(thin, select(uy > 1.0f - ux, splat(1.3f), splat(0.65f)), splat(1.0f));
                const F lift = select(shade > 1.0f, splat(0.04f), splat(0));
                const Rgb block = {found[2] * shade + lift, found[3] * shade + lift,
                                   found[4] * shade + lift};
                col = mix(col, block, w);
            }
            store(out, n, col);
            if (n < lanes) {
                x += n;
                out += 4 * n;
                break;
            }
        }
    }
}

// --- melt (img, empty, mask; progress, time) ---

// Per column of the kernel's pixels (and the row slack): k and bulge, which depend on x
// alone; then where mask > 0.3 can be reached by q: 43 pixels to each side, 1 below, all
// above; then per block the mask's largest value over it and its neighbours to the right and
// above, which bounds the body at any point of the block.
inline std::size_t meltColumns(const KernelPlanes& planes) {
    return std::size_t(planes.width + KernelPlanes::slack);
}

std::size_t meltWorkspace(const KernelPlanes& planes) {
    return 2 * meltColumns(planes) + 4 * blockFloats(planes);
}

void meltPrepare(const KernelPlanes& planes, float* workspace) {
    const float progress = planes.numbers[0];
    const int columns = int(meltColumns(planes));
    float* k = workspace;
    float* bulge = workspace + columns;
    for (int c = 0; c < columns; c += lanes) {
        const F px = centres(planes.x + c);
        const F slow =
            0.4f * noise(px / 46.0f, splat(3.0f)) + 0.6f * noise(px / 150.0f, splat(9.0f));
        F kc = clamp(1.22f * progress - 0.22f * slow, 0, 1);
        kc = kc * kc * (1.6f - 0.6f * kc);
        const F bc = noise((px + 5.0f) / 46.0f, splat(3.0f)) - noise((px - 5.0f) / 46.0f, splat(3.0f));
        for (int i = 0; i < lanes && c + i < columns; ++i) {
            k[c + i] = kc[i];
            bulge[c + i] = bc[i];
        }
    }
    const std::size_t n = blockFloats(planes);
    const BlockGrid g = blockGrid(planes);
    float* grid = workspace + 2 * columns;
    float* near = grid + n;
    float* blocks = near + n;
    float* scratch = blocks + n;
    blockMax(channel(planes, 6), g, blocks);
    windowMax(blocks, g, -3, 3, -1, 1 << 20, scratch, grid);
    windowMax(blocks, g, 0, 1, 0, 1, scratch, near);
}

void meltRow(const KernelPlanes& planes, const float* workspace, float*, int y, int x0, int x1,
             float* out) {
    const Picture img = picture(planes, 0), empty = picture(planes, 3);
    const Channel mask = channel(planes, 6);
    const float progress = planes.numbers[0], time = planes.numbers[1];
    const int columns = int(meltColumns(planes));
    const float* kColumn = workspace;
    const float* bulgeColumn = workspace + columns;
    const float* grid = workspace + 2 * columns;
    const float* near = grid + blockFloats(planes);
    const BlockGrid blocks = blockGrid(planes);
    const F py = splat(float(y) + 0.5f);
    const F fade = smoothstep(0.0f, 0.3f, splat(progress));
    for (int x = x0; x < x1; x += lanes, out += 4 * lanes) {
        const F k = load(kColumn + (x - planes.x));
        const Rgb here = at(img, x, y), bg = at(empty, x, y);
        const Rgb col = mix(here, bg, vmax(at(mask, x, y) * step(splat(0.0005f), k), fade));
        if (windowAt(grid, blocks, x, y) <= 0.3f) {
            store(out, count(x, x1), col);
            continue;
        }
        const F px = centres(x);
        const F qy = py / (1.0f - 0.6f * k) + 1100.0f * k;
        const F qx = px + vsin(qy / 70.0f + 1.6f * time) * 16.0f * k +
                     (noise(px / 60.0f, qy / 60.0f) - 0.5f) * 50.0f * k;
        // Above the frame's top the body is 0, and where the mask near q is at most 0.3 its
        // reach is 0.
        const I inFrame = qy < 1080.0f;
        if (!any(inFrame & (blockBound(near, blocks, mask, qx, qy) > 0.3f))) {
            store(out, count(x, x1), col);
            continue;
        }
        const F body = select(inFrame, sample(mask, qx, qy), splat(0));
        const F reach = smoothstep(0.3f, 0.7f, body);
        if (!any(reach > 0)) {
            store(out, count(x, x1), col);
            continue;
        }
        const F bulge = load(bulgeColumn + (x - planes.x));
        const F gloss = vmax(4.0f * bulge, splat(0));
        const F shine = gloss * gloss * gloss * 0.35f * k;
        const F gain = 1.0f + 2.2f * bulge * k;
        const Rgb seen = sample(img, qx, qy);
        const Rgb wet = {seen.r * gain + shine, seen.g * gain + shine, seen.b * gain + shine};
        store(out, count(x, x1), mix(col, wet, reach));
    }
}

constexpr KernelRows rows = {{
    {"dust", {dustWorkspace, dustPrepare, dustRow, nullptr, nullptr, dustThreadFloats}},
    {"pixels", {pixelsWorkspace, pixelsPrepare, pixelsRow}},
    {"melt", {meltWorkspace, meltPrepare, meltRow}},
    {"cartoon", {nullptr, nullptr, nullptr, cartoonBandFloats, cartoonBand}},
    {"neon", {nullptr, nullptr, neonRow}},
    {"fire", {fireWorkspace, firePrepare, fireRow, nullptr, nullptr, fireThreadFloats}},
    {"lightning",
     {lightningWorkspace, lightningPrepare, lightningRow, nullptr, nullptr, lightningThreadFloats}},
    {"fireworks", {nullptr, nullptr, fireworksRow}},
}, {lightsWorkspace, lightsPrepare, lightsRow, nullptr, nullptr, lightsThreadFloats}};

}  // namespace

#undef TAVORIX_HOT
