/*
 * Computes the colour of one pixel for each of eight picture effects in plain scalar floats, as a
 * yardstick for faster kernels. ReferencePicture::of turns a pixel buffer into float planes with
 * the bottom row first; referenceKernel wraps such pictures in Samplers and hands the pixel's
 * centre to the effect chosen by the shader. The effects share the small shading helpers at the
 * top, and their randomness comes from hash, which depends on its arguments alone. No state is
 * kept between calls, so pixels can be computed in any order. Since rows go upward, a smaller y
 * means lower in the picture throughout.
 */
#include "support/ReferenceKernels.h"

#include <algorithm>
#include <cmath>

namespace tavorix::testing {

namespace {

struct V2 {
    float x, y;
};

struct V3 {
    float r, g, b;
};

V3 operator+(V3 a, V3 b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
V3 operator*(V3 a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}

// Rounds down rather than towards zero, so negative inputs wrap as well: −0.25 gives 0.75. hue and
// the noise coordinates rely on this.
float fract(float x) {
    return x - std::floor(x);
}
float clamp01(float x) {
    return std::clamp(x, 0.0f, 1.0f);
}
// The edges may be given in falling order, which turns the ramp round: with 1.0 and 0.55, as in
// fire, x = 0.55 gives 1 and x = 1 gives 0. They must differ, or the division is by zero.
float smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
// The weight is not clamped: cartoon passes 1.45 to push colours away from grey. At weight 0 the
// result is exactly a.
float mix(float a, float b, float t) {
    return a + (b - a) * t;
}
V3 mix(V3 a, V3 b, float t) {
    return {mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)};
}
float step(float e, float x) {
    return x < e ? 0.0f : 1.0f;
}

// Pseudo-random value from a point, the same for the same point. qx and qz both start from p.x, so
// swapping x and y gives another value; d must be taken before the three are changed. The point
// (0, 0) hashes to 0.
float hash(V2 p) {
    float qx = fract(p.x * 0.1031f), qy = fract(p.y * 0.1031f), qz = fract(p.x * 0.1031f);
    const float d = qx * (qy + 33.33f) + qy * (qz + 33.33f) + qz * (qx + 33.33f);
    qx += d;
    qy += d;
    qz += d;
    return fract((qx + qy) * qz);
}

// Blends the hashes of the four surrounding whole-number points. The curve on fx and fy flattens
// the weights at cell borders, so neighbouring cells join without a crease; at a whole-number
// point the result is that point's hash itself.
float noise(V2 p) {
    const float ix = std::floor(p.x), iy = std::floor(p.y);
    float fx = p.x - ix, fy = p.y - iy;
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    return mix(mix(hash({ix, iy}), hash({ix + 1, iy}), fx),
               mix(hash({ix, iy + 1}), hash({ix + 1, iy + 1}), fx), fy);
}

float fbm(V2 p) {
    float v = 0, a = 0.5f;
    for (int i = 0; i < 4; ++i) {
        v = v + noise(p) * a;
        p = {p.x * 2.03f + 17.0f, p.y * 2.03f + 17.0f};
        a = a * 0.5f;
    }
    // The four weights 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375, so dividing by 0.94 brings
    // the range back to just under 0 to 1.
    return v / 0.94f;
}

V3 hue(float h) {
    // Each channel is a clamped triangle wave over the fraction of h, shifted by about a third.
    // For h = 0 red gets |0 − 3| − 1 = 2, clamped to 1, while green and blue get about 0.002.
    // Whole turns of h make no difference.
    auto channel = [h](float offset) {
        return clamp01(std::fabs(fract(h + offset) * 6.0f - 3.0f) - 1.0f);
    };
    return {channel(0.0f), channel(0.667f), channel(0.333f)};
}

V3 glow(V3 a, V3 b) {
    // Screen blending: 0.5 over 0.5 gives 1 − 0.5 · 0.5 = 0.75. Both inputs are clamped first, so
    // strong light saturates at 1 and black light adds nothing.
    auto screen = [](float x, float y) { return 1.0f - (1.0f - clamp01(x)) * (1.0f - clamp01(y)); };
    return {screen(a.r, b.r), screen(a.g, b.g), screen(a.b, b.b)};
}

// progress·1.4 − ((1 − q.x/1920)·0.55 + (1 − q.y/1080)·0.15 + 0.15), in fewer steps.
float windAge(V2 q, float progress) {
    // The constant is −(0.55 + 0.15 + 0.15). At progress 0 the age runs from −0.85 at (0, 0) to
    // −0.15 at (1920, 1080), so nothing has started; at progress 1 it runs from 0.55 to 1.25, so
    // everything has. The upper right goes first.
    return q.x * (0.55f / 1920.0f) + q.y * (0.15f / 1080.0f) + (progress * 1.4f - 0.85f);
}

float dustAge(V2 q, float progress) {
    const float n =
        noise({q.x / 70.0f, q.y / 70.0f}) * 0.6f + noise({q.x / 24.0f, q.y / 24.0f}) * 0.4f;
    // The two noise weights add up to 1, so the grain moves the age by at most 0.05 either way and
    // frays the front of the wind.
    return windAge(q, progress) + (0.5f - n) * 0.1f;
}

// Bilinear sampling at a working-space point; 0 outside the picture.
struct Sampler {
    // Held by reference: the picture must outlive the sampler.
    const ReferencePicture& picture;

    float value(const std::vector<float>& plane, int x, int y) const {
        if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
            return 0;
        return plane[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)];
    }
    float bilinear(const std::vector<float>& plane, V2 p) const {
        // Pixel centres lie at half coordinates, so taking off 0.5 makes a centre hit its pixel
        // exactly: p.x = 2.5 gives u = 2 and weight 0. At p.x = 0 the blend is half pixel 0 and
        // half the zero outside.
        const float u = p.x - 0.5f, v = p.y - 0.5f;
        const float fu = std::floor(u), fv = std::floor(v);
        const int x = int(fu), y = int(fv);
        const float wx = u - fu, wy = v - fv;
        return mix(mix(value(plane, x, y), value(plane, x + 1, y), wx),
                   mix(value(plane, x, y + 1), value(plane, x + 1, y + 1), wx), wy);
    }
    V3 at(V2 p) const {
        return {bilinear(picture.r, p), bilinear(picture.g, p), bilinear(picture.b, p)};
    }
    // Enough for masks, since a one-channel buffer has the same value in all three planes.
    float red(V2 p) const { return bilinear(picture.r, p); }
};

float luma(V3 c) {
    return c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
}

V3 cartoon(const Sampler& img, const Sampler& mask, V2 p) {
    const float m = mask.red(p);
    const V3 here = img.at(p);
    // The last blend has weight 0 up to m = 0.05, so leaving here saves work without changing the
    // colour.
    if (m < 0.02f)
        return here;
    const V2 directions[4] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    float best = 1000000.0f;
    V3 paint = {0, 0, 0};
    // Averages 4 × 4 samples in each of the four quadrants around p, reaching 7.8 pixels, and
    // keeps the average of the quadrant whose brightness varies least. A quadrant lying across an
    // edge has a large variance and loses, so areas flatten while edges stay sharp. On a tie the
    // earlier direction stays.
    for (const V2 d : directions) {
        V3 sum = {0, 0, 0};
        float l1 = 0, l2 = 0;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const V3 c = img.at({p.x + d.x * float(x) * 2.6f, p.y + d.y * float(y) * 2.6f});
                const float l = luma(c);
                sum = sum + c;
                l1 += l;
                l2 += l * l;
            }
        }
        const float spread = l2 / 16.0f - l1 * l1 / 256.0f;
        if (spread < best) {
            best = spread;
            paint = sum * (1.0f / 16.0f);
        }
    }
    const float l = luma(paint);
    // Brightness is set in steps of a sixth with softened joins: l = 0.55 gives 6l = 3.3, whose
    // fraction lies below 0.35, so flat = 3/6 + 0.04 = 0.54.
    const float flat =
        (std::floor(6.0f * l) + smoothstep(0.35f, 0.65f, fract(6.0f * l))) / 6.0f + 0.04f;
    // Scales the colour to the new brightness; the floor of 0.02 keeps the gain finite for black.
    // The mix by 1.45 below can leave 0 to 1, which is why paint is clamped before the ink goes
    // on.
    const float lift = flat / std::max(l, 0.02f);
    paint = V3{mix(flat, paint.r * lift, 1.45f), mix(flat, paint.g * lift, 1.45f),
               mix(flat, paint.b * lift, 1.45f)} *
            1.08f;
    // A Sobel gradient of the brightness, with its samples 3 pixels apart instead of 1, so the ink
    // lines come out thicker.
    float gx = 0, gy = 0;
    for (int i = -1; i <= 1; ++i) {
        const float w = i == 0 ? 2.0f : 1.0f;
        const float s = float(3 * i);
        gx += w * (luma(img.at({p.x + 3, p.y + s})) - luma(img.at({p.x - 3, p.y + s})));
        gy += w * (luma(img.at({p.x + s, p.y + 3})) - luma(img.at({p.x + s, p.y - 3})));
    }
    const float ink = smoothstep(0.22f, 0.5f, std::sqrt(gx * gx + gy * gy));
    // Strongest where the mask crosses 0.5, and gone at 0.05 and 0.95.
    const float outline = 1.0f - smoothstep(0.0f, 0.45f, std::fabs(m - 0.5f));
    const float k = std::max(0.85f * ink, outline);
    paint = {mix(clamp01(paint.r), 0.03f, k), mix(clamp01(paint.g), 0.03f, k),
             mix(clamp01(paint.b), 0.06f, k)};
    return mix(here, paint, smoothstep(0.05f, 0.5f, m));
}

V3 neon(const Sampler& img, const Sampler& line, const Sampler& wide, float time, float amount,
        V2 p) {
    const float l = 1.0f - smoothstep(0.0f, 0.34f, std::fabs(line.red(p) - 0.5f));
    const float g = clamp01(wide.red(p));
    const float angle = std::atan2(p.y - 420.0f, p.x - 960.0f);
    // Peaks where angle = 1.75 · time and on the opposite side, so two bright spots circle the
    // point (960, 420). The fifth power narrows them, and run moves between 0.7 and 1.5.
    const float wave = 0.5f + 0.5f * std::cos(2.0f * angle - 3.5f * time);
    const float run = 0.7f + 0.8f * (wave * wave * wave * wave * wave);
    const V3 c = hue(angle / 6.2832f + 0.1f * time) * 0.85f + V3{0.15f, 0.15f, 0.15f};
    // 4g(1 − g) is 1 at g = 0.5 and 0 at both ends, which keeps the wide glow to the blurred edge
    // of the mask.
    const float band = 4.0f * g * (1.0f - g);
    const float spread = band * band * 0.6f;
    const V3 light =
        V3{c.r * spread + (0.6f * c.r + 0.4f) * l, c.g * spread + (0.6f * c.g + 0.4f) * l,
           c.b * spread + (0.6f * c.b + 0.4f) * l} *
        (run * amount);
    return glow(img.at(p), light);
}

V3 fire(const Sampler& img, const Sampler& mask, const Sampler& soft, const Sampler& wide,
        float time, float amount, V2 p) {
    float heat = 0;
    // Looks below the pixel in 14 steps, up to about 251 pixels down, for the hottest part of the
    // softened mask, which counts less with distance: at i = 7 it lies 135 pixels below and weighs
    // 0.5. The sideways sway grows with the distance, so flames are still at their root and lick
    // at their tips.
    for (int i = 0; i < 14; ++i) {
        const float h = float(i) / 14.0f;
        const float sway =
            (noise({p.x / 70.0f, (p.y - 420.0f * time) / 110.0f}) - 0.5f) * (90.0f * h);
        heat = std::max(heat, soft.red({p.x + sway, p.y - 270.0f * h}) * (1.0f - h));
    }
    const float tongue = fbm({p.x / 46.0f, (p.y - 560.0f * time) / 120.0f});
    // Full heat leaves at least 1.8 − 1.1 = 0.7 whatever the noise, while heat 0.3 burns only
    // where tongue exceeds about 0.51. That breaks the flames into tongues further up.
    const float v = clamp01(1.8f * heat - 1.1f * (1.0f - tongue));
    const float g = clamp01(wide.red(p));
    const float warm = 0.45f * g;
    // The rising powers of v let red come first, then green, then blue, so a flame goes from red
    // through yellow towards white as it gets hotter.
    const V3 light = {1.9f * v + 0.9f * warm, 1.25f * (v * v) + 0.3f * warm,
                      0.5f * (v * v * v) + 0.05f * warm};
    const float inside = smoothstep(0.3f, 0.8f, mask.red(p));
    const V3 here = img.at(p);
    // The noise depends on time alone, so the whole rim flickers together.
    const float edge = 4.0f * g * (1.0f - g) * (0.7f + 0.3f * noise({9.0f * time, 1.0f})) *
                       smoothstep(1.0f, 0.55f, g);
    const V3 rim = {here.r + 0.5f * edge, here.g + 0.2f * edge, here.b + 0.03f * edge};
    return mix(here, mix(glow(here, light), rim, inside), amount);
}

V3 lightning(const Sampler& img, const Sampler& mask, const Sampler& wide, float time, float amount,
             V2 p) {
    const float g = clamp01(wide.red(p));
    float power = 0;
    for (int k = 0; k < 4; ++k) {
        // Each bolt takes a new seed 11 times per unit of time; the 0.27k offset keeps the four
        // from jumping at the same moment.
        const float beat = std::floor(11.0f * time + 0.27f * float(k));
        const float seed = hash({beat, float(k)});
        const V2 shift = {900.0f * seed, 300.0f * float(k) - 60.0f * time};
        const V2 s = {p.x + shift.x, p.y + shift.y};
        const float jag = (fbm({s.x / 62.0f, s.y / 62.0f}) - 0.5f) * 0.75f +
                          (noise({s.x / 13.0f, s.y / 13.0f}) - 0.5f) * 0.12f;
        // Distance, in levels of the blurred mask, from the contour the bolt follows: 0.27 for the
        // first and 0.05 more for each next one, made jagged by noise. The bolts thus run around
        // the mask's shape.
        const float d = std::fabs(g - 0.27f - 0.05f * float(k) - jag);
        const float on = smoothstep(0.22f, 0.5f,
                                    noise({(p.x + 3.0f * shift.x) / 260.0f + 9.0f * seed,
                                           (p.y + 3.0f * shift.y) / 260.0f + 9.0f * seed})) *
                         step(0.12f, seed);
        // The 0.008 bounds the brightness at 0.019 / 0.008 = 2.375 on the bolt itself; at d = 0.03
        // it is already down to 0.5. The last factor puts bolts out where the blurred mask fades
        // to nothing.
        power = power + on * 0.019f / (d + 0.008f) * smoothstep(0.015f, 0.12f, g);
    }
    const float inside = smoothstep(0.4f, 0.9f, mask.red(p));
    power = power * (1.0f - 0.8f * inside);
    const float halo = 4.0f * g * (1.0f - g) *
                       (0.22f + 0.10f * hash({std::floor(14.0f * time), 5.0f})) *
                       (1.0f - 0.6f * inside);
    const float strong = std::min(power, 1.4f);
    const float white = strong * strong * strong * 0.35f;
    const V3 light = {0.45f * power + 0.25f * halo + white, 0.65f * power + 0.35f * halo + white,
                      1.0f * power + 1.0f * halo + white};
    return glow(img.at(p), light * amount);
}

V3 fireworks(const Sampler& img, const Sampler& mask, float time, V2 p) {
    V3 light = {0, 0, 0};
    for (int b = 0; b < 6; ++b) {
        const float fb = float(b);
        // Every rocket repeats a cycle of 2.7, shifted against the others by 0.383 of a cycle. The
        // whole part numbers the launch and seeds the hashes, so place and colour change only
        // between launches; the fraction t is the time within it.
        const float tt = time / 2.7f + 0.383f * fb;
        const float id = std::floor(tt);
        const float t = tt - id;
        const float h1 = hash({id, fb}), h2 = hash({fb + 9.0f, id}),
                    h3 = hash({id + 31.0f, fb + 4.0f});
        const V2 c = {140.0f + 1640.0f * h1, 600.0f + 380.0f * h2};
        const V3 tint = hue(h3) * 0.8f + V3{0.2f, 0.2f, 0.2f};
        if (t < 0.22f) {
            const float u = t / 0.22f;
            // The climb slows towards the burst: halfway through, at u = 0.5, the head has 0.75 of
            // its height.
            const V2 head = {c.x + 5.0f * std::sin(9.0f * u),
                             c.y * (1.0f - (1.0f - u) * (1.0f - u))};
            const V2 d = {p.x - head.x, p.y - head.y};
            // Below the head the falloff is much longer, which draws the trail.
            const float w = d.y < 0 ? 2600.0f : 20.0f;
            const float k =
                std::exp(-(d.x * d.x) / 14.0f) * std::exp(-(d.y * d.y) / w) * (1.0f - 0.5f * u);
            light = light + V3{k, 0.8f * k, 0.5f * k};
            continue;
        }
        const float e = (t - 0.22f) / 0.78f;
        const float radius = (1.0f - std::exp(-3.4f * e)) * (240.0f + 170.0f * h3);
        // Adding 150e² lets the centre of the burst sink as it ages.
        const V2 v = {p.x - c.x, p.y - c.y + 150.0f * e * e};
        const float r = std::sqrt(v.x * v.x + v.y * v.y);
        const float fade = std::pow(1.0f - e, 1.4f);
        light = light + (tint * 0.5f + V3{0.5f, 0.5f, 0.5f}) *
                            (std::exp(-26.0f * e) * std::exp(-(r * r) / 14000.0f));
        // Sparks reach no further than radius, so from 30 pixels beyond it their head factor is
        // under exp(−900 / 26) and can be dropped. The flash has its own reach and must be added
        // before this test.
        if (r > 1.2f * radius + 30.0f)
            continue;
        const float turn = std::atan2(v.y, v.x) / 6.28318f + 0.5f;
        for (int s = 0; s < 3; ++s) {
            // Three rings of 30, 22 and 14 sparks, at 1, 0.7 and 0.4 of the radius, with one spark
            // to each sector.
            const float n = float(30 - 8 * s);
            const float sector = std::floor(turn * n);
            const float h = hash({sector + float(50 * s), id + 13.0f * fb});
            // Angle from the sector's spark, which sits up to a quarter of a sector off the
            // middle. side and along then measure across the spark's path and from its head,
            // negative along being the tail.
            const float off = (turn * n - sector - 0.5f - (h - 0.5f) * 0.5f) / n * 6.28318f;
            const float side = r * std::sin(off);
            const float along = r - radius * (1.0f - 0.3f * float(s)) * (0.86f + 0.14f * h);
            const float tail = along < 0 ? 900.0f + 5200.0f * (1.0f - e) * e : 26.0f;
            const float spark = std::exp(-(side * side) / (9.0f + 8.0f * (1.0f - e))) *
                                std::exp(-(along * along) / tail);
            const float blink =
                e > 0.5f ? 0.5f + 0.5f * step(0.4f, hash({sector, std::floor(16.0f * time)}))
                         : 1.0f;
            const V3 colour = mix(tint, hue(h3 + 0.18f * float(s)), 0.5f);
            light = light + colour * (spark * fade * blink * 1.7f);
        }
    }
    const V3 here = img.at(p);
    // The mask goes on last, so the person stands in front of the fireworks.
    return mix(glow(here, light), here, mask.red(p));
}

// Where the grain of layer k blown to p comes from, found at p by solving p = q + wind(q):
// the calm wind v·b² exactly (b = windAge(q) is the root of b = windAge(p) − rate·b², windAge
// being linear), the turbulence by two rounds of moving p against it.
V2 dustCalm(float vx, float vy, float rate, V2 p, float progress) {
    const float s = windAge(p, progress);
    // The root of rate·b² + b − s = 0, written so that no two nearly equal numbers are subtracted.
    // With s = 0.5 and rate 0.466 it gives b ≈ 0.418, and 0.5 − 0.466 · 0.418² is 0.418 again.
    // Where s is not positive the wind has not arrived and the point is its own source.
    const float b = s > 0 ? 2.0f * s / (1.0f + std::sqrt(1.0f + 4.0f * rate * s)) : 0.0f;
    return {p.x - vx * (b * b), p.y - vy * (b * b)};
}

V2 dustSource(int k, V2 p, float progress) {
    const float fk = float(k);
    const float vx = 1500.0f + 420.0f * fk, vy = 260.0f + 190.0f * fk;
    const float rate = vx * (0.55f / 1920.0f) + vy * (0.15f / 1080.0f);
    V2 q = dustCalm(vx, vy, rate, p, progress);
    // The turbulence depends on the source being looked for, so each round takes it at the last
    // estimate. Each round starts again from p; moving q on instead would add the shifts up.
    for (int n = 0; n < 2; ++n) {
        const float b = std::max(windAge(q, progress), 0.0f);
        const float tx =
            (noise({q.x / 160.0f + 7.0f * fk, q.y / 160.0f + 7.0f * fk}) - 0.5f) * 300.0f * b;
        const float ty =
            (noise({q.x / 160.0f + 40.0f + 5.0f * fk, q.y / 160.0f + 40.0f + 5.0f * fk}) - 0.5f) *
            300.0f * b;
        q = dustCalm(vx, vy, rate, {p.x - tx, p.y - ty}, progress);
    }
    return q;
}

V3 dust(const Sampler& img, const Sampler& empty, const Sampler& mask, float progress, V2 p) {
    const V3 bg = empty.at(p), here = img.at(p);
    const float m = mask.red(p);
    const float a = dustAge(p, progress);
    // Blocks of 3 × 3 pixels vanish when their age passes a random threshold below 0.07. Under the
    // mask this switches to the empty picture at once, while outside it the picture fades over by
    // progress 0.3.
    const float gone = step(0.07f * hash({std::floor(p.x / 3.0f), std::floor(p.y / 3.0f)}), a);
    V3 col = mix(mix(here, bg, smoothstep(0.0f, 0.3f, progress)), mix(here, bg, gone), m);
    // The sources are found at the nodes (8i + 4, 8j + 4) and blended between them, rows first.
    const float u = (p.x - 4.0f) / 8.0f, v = (p.y - 4.0f) / 8.0f;
    // For p.x = 10.5, u is 0.8125: the nodes are 4 and 12, and 4 + 0.8125 · 8 is 10.5 again.
    const float i = std::floor(u), j = std::floor(v);
    const float wx = u - i, wy = v - j;
    const auto node = [](float n) { return n * 8.0f + 4.0f; };
    for (int k = 0; k < 3; ++k) {
        const float fk = float(k);
        V2 corner[2][2];
        for (int di = 0; di < 2; ++di) {
            for (int dj = 0; dj < 2; ++dj)
                corner[di][dj] =
                    dustSource(k, {node(i + float(di)), node(j + float(dj))}, progress);
        }
        const V2 left = {mix(corner[0][0].x, corner[0][1].x, wy),
                         mix(corner[0][0].y, corner[0][1].y, wy)};
        const V2 right = {mix(corner[1][0].x, corner[1][1].x, wy),
                          mix(corner[1][0].y, corner[1][1].y, wy)};
        const V2 q = {mix(left.x, right.x, wx), mix(left.y, right.y, wx)};
        const float size = float(3 + k % 2);
        const V2 cell = {std::floor(q.x / size), std::floor(q.y / size)};
        const V2 c = {(cell.x + 0.5f) * size, (cell.y + 0.5f) * size};
        const float b = std::max(windAge(c, progress), 0.0f);
        // At most half of the grains show, and none from age 0.5 on.
        const float keep = 0.5f * (1.0f - smoothstep(0.04f, 0.5f, b));
        const bool crumbled =
            dustAge(c, progress) >= 0.07f * hash({std::floor(c.x / 3.0f), std::floor(c.y / 3.0f)});
        // The grain is the pixel of its centre.
        const V2 pixel = {std::floor(c.x) + 0.5f, std::floor(c.y) + 0.5f};
        // A grain flies only if it comes from the mask and its own block has crumbled, by the same
        // threshold as gone; otherwise it would show while still in its place. Later layers cover
        // earlier ones.
        if (hash({cell.x + 91.0f * fk, cell.y + 91.0f * fk}) < keep && mask.red(pixel) > 0.5f &&
            crumbled)
            col = img.at(pixel) * (1.0f - 0.5f * b);
    }
    return col;
}

V3 pixels(const Sampler& img, const Sampler& empty, const Sampler& mask, float progress, V2 p) {
    constexpr float size = 36;
    const V3 bg = empty.at(p), here = img.at(p);
    const float m = mask.red(p);
    const float w = smoothstep(0.0f, 0.07f, progress);
    V3 col = mix(mix(here, bg, smoothstep(0.0f, 0.3f, progress)), mix(here, bg, w), m);
    const float i = std::floor(p.x / size);
    const float first = std::floor(p.y / size);
    // Blocks only fall, so just those starting in the pixel's own row or above can cover it. Row
    // 30 starts at 30 · 36 = 1080, the top of the frame.
    for (int n = 0; n <= 30; ++n) {
        const float j = first + float(n);
        if (j > 30)
            break;
        // Time since the block let go, 0 until then. Lower rows go first: with hash 0.5, row 15
        // waits until 0.08 + 0.15 + 0.175 = 0.405, and at progress 0.5 it has fallen 16000 ·
        // 0.095² ≈ 144 pixels.
        const float t =
            std::max(progress - 0.08f - 0.3f * hash({i, j}) - j * size / 1080.0f * 0.35f, 0.0f);
        const float y = j * size - 16000.0f * (t * t);
        if (p.y < y || p.y >= y + size)
            continue;
        const V2 c = {(i + 0.5f) * size, (j + 0.5f) * size};
        if (mask.red(c) < 0.5f)
            continue;
        const float ux = (p.x - i * size) / size, uy = (p.y - y) / size;
        const float edge = std::min({ux, uy, 1.0f - ux, 1.0f - uy});
        // A bevel of 7 % of the block, lit on the top and right sides and dark on the left and
        // bottom.
        const float shade = edge < 0.07f ? (uy > 1.0f - ux ? 1.3f : 0.65f) : 1.0f;
        const V3 sum = img.at(c) + img.at({c.x + 8, c.y + 8}) + img.at({c.x - 8, c.y - 8});
        const V3 average = {sum.r / 3.0f, sum.g / 3.0f, sum.b / 3.0f};
        const float lift = shade > 1.0f ? 0.04f : 0.0f;
        col = mix(col,
                  V3{average.r * shade + lift, average.g * shade + lift, average.b * shade + lift},
                  w);
        break;
    }
    return col;
}

V3 melt(const Sampler& img, const Sampler& empty, const Sampler& mask, float progress, float time,
        V2 p) {
    // Depends on x alone, so whole columns lag together and form drips.
    const float slow = 0.4f * noise({p.x / 46.0f, 3.0f}) + 0.6f * noise({p.x / 150.0f, 9.0f});
    // The lag is at most 0.22, so k reaches 1 in every column by progress 1. The curve below keeps
    // 0 and 1 and slows the start: 0.5 becomes 0.325.
    float k = clamp01(1.22f * progress - 0.22f * slow);
    k = k * k * (1.6f - 0.6f * k);
    // Finds the source for p rather than moving the source. At k = 1 q.y is at least 1100, above
    // the 1080 limit tested for body, so nothing of the melted figure is left.
    V2 q = {p.x, p.y / (1.0f - 0.6f * k) + 1100.0f * k};
    q.x = q.x + std::sin(q.y / 70.0f + 1.6f * time) * 16.0f * k +
          (noise({q.x / 60.0f, q.y / 60.0f}) - 0.5f) * 50.0f * k;
    const V3 bg = empty.at(p);
    const V3 col = mix(img.at(p), bg,
                       std::max(mask.red(p) * step(0.0005f, k), smoothstep(0.0f, 0.3f, progress)));
    const float body = q.y < 1080.0f ? mask.red(q) : 0.0f;
    // The slope, over 10 pixels, of the finer noise in slow, so shine and shading follow the sides
    // of the drips.
    const float bulge = noise({(p.x + 5.0f) / 46.0f, 3.0f}) - noise({(p.x - 5.0f) / 46.0f, 3.0f});
    const float gloss = std::max(4.0f * bulge, 0.0f);
    const float shine = gloss * gloss * gloss * 0.35f * k;
    const float gain = 1.0f + 2.2f * bulge * k;
    const V3 seen = img.at(q);
    const V3 wet = {seen.r * gain + shine, seen.g * gain + shine, seen.b * gain + shine};
    return mix(col, wet, smoothstep(0.3f, 0.7f, body));
}

}  // namespace

ReferencePicture ReferencePicture::of(const PixelBuffer& buffer) {
    ReferencePicture p;
    p.width = buffer.width();
    p.height = buffer.height();
    const std::size_t n = std::size_t(p.width) * std::size_t(p.height);
    p.r.resize(n);
    p.g.resize(n);
    p.b.resize(n);
    const bool bgra = buffer.format() == PixelBuffer::Format::BGRA8;
    for (int y = 0; y < p.height; ++y) {
        // Buffer rows are taken from the last to the first, so that plane row 0 is the bottom of
        // the picture.
        const std::uint8_t* row = buffer.row(p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(p.width) + std::size_t(x);
            if (bgra) {
                p.r[i] = float(row[x * 4 + 2]) * (1.0f / 255.0f);
                p.g[i] = float(row[x * 4 + 1]) * (1.0f / 255.0f);
                p.b[i] = float(row[x * 4 + 0]) * (1.0f / 255.0f);
            } else {
                // Any format other than BGRA8 is read as one byte per pixel.
                p.r[i] = p.g[i] = p.b[i] = float(row[x]) * (1.0f / 255.0f);
            }
        }
    }
    return p;
}

// The order of pictures and numbers is fixed by the cases below: the picture comes first, then the
// empty room or the masks the effect takes, and the caller must supply as many as its case reads.
// The result is not clamped and can exceed 1.
ReferenceRgb referenceKernel(Shader shader, const std::vector<const ReferencePicture*>& pictures,
                             const std::vector<float>& numbers, int x, int y) {
    // The pixel's centre, where bilinear sampling returns the stored value unblended.
    const V2 p = {float(x) + 0.5f, float(y) + 0.5f};
    auto in = [&](std::size_t i) { return Sampler{*pictures[i]}; };
    V3 c = {0, 0, 0};
    switch (shader) {
        case Shader::dust:
            c = dust(in(0), in(1), in(2), numbers[0], p);
            break;
        case Shader::pixels:
            c = pixels(in(0), in(1), in(2), numbers[0], p);
            break;
        case Shader::melt:
            c = melt(in(0), in(1), in(2), numbers[0], numbers[1], p);
            break;
        case Shader::cartoon:
            c = cartoon(in(0), in(1), p);
            break;
        case Shader::neon:
            c = neon(in(0), in(1), in(2), numbers[0], numbers[1], p);
            break;
        case Shader::fire:
            c = fire(in(0), in(1), in(2), in(3), numbers[0], numbers[1], p);
            break;
        case Shader::lightning:
            c = lightning(in(0), in(1), in(2), numbers[0], numbers[1], p);
            break;
        case Shader::fireworks:
            c = fireworks(in(0), in(1), numbers[0], p);
            break;
    }
    return {c.r, c.g, c.b};
}

}  // namespace tavorix::testing
