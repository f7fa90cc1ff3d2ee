// The SSE2 and the AVX2 row kernels compute the same thing; where the processor has AVX2 the
// SSE2 ones would otherwise never run in a test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "imaging/kernels/RowKernels.h"

namespace tavorix {
namespace {

// FMA is asked for as well as AVX2, so a processor with only one of the two skips these tests.
bool hasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// Every test feeds the same random input to the kernels of both tables and compares the outputs.
// GoogleTest builds a new fixture for each test, so a test's data depends only on its own calls to
// the generators, not on which tests ran before.
class RowKernelsTest : public ::testing::Test {
protected:
    // The members below are built before this runs, so avx2RowKernels() is called on every
    // processor. The skip only keeps the test bodies from calling the kernels it returns.
    void SetUp() override {
        if (!hasAvx2())
            GTEST_SKIP() << "no AVX2 on this processor";
    }

    // Premultiplied RGBA floats, some slightly out of 0…1 as blends can make them.
    std::vector<float> pixels(int count) {
        std::uniform_real_distribution<float> unit(-0.02f, 1.02f);
        std::vector<float> v(std::size_t(count) * 4);
        for (int i = 0; i < count; ++i) {
            // Alpha is clamped but colour is not: it lies between -0.02 and 1.02 times alpha, so
            // it can be a little negative or a little larger than alpha.
            const float a = std::clamp(unit(random_), 0.0f, 1.0f);
            for (int c = 0; c < 3; ++c)
                v[std::size_t(i * 4 + c)] = unit(random_) * a;
            // Pixels 0, 7, 14 and so on get alpha 0 but keep their colour, so a kernel also meets
            // colour without coverage. At length 1 that is the only pixel.
            v[std::size_t(i * 4 + 3)] = i % 7 == 0 ? 0.0f : a;
        }
        return v;
    }
    std::vector<float> floats(int count) {
        std::uniform_real_distribution<float> unit(0, 1);
        std::vector<float> v(static_cast<std::size_t>(count));
        for (float& f : v)
            f = unit(random_);
        return v;
    }
    // A mask with runs all 1 and all 0 between mixed values, as a person mask has.
    std::vector<float> mask(int count) {
        // Runs are eight values long and repeat every 24: 0 to 7 are 1, 8 to 15 are 0, 16 to 23
        // stay random. Up to length 8 a mask is therefore all 1, at 13 it has only ones and zeros,
        // and mixed values first appear at 67.
        std::vector<float> v = floats(count);
        for (int i = 0; i < count; ++i) {
            if ((i / 8) % 3 == 0)
                v[std::size_t(i)] = 1;
            else if ((i / 8) % 3 == 1)
                v[std::size_t(i)] = 0;
        }
        return v;
    }
    // Every byte is drawn on its own, so a colour byte may exceed its pixel's alpha. The
    // distribution runs over int because the standard does not define it for 8-bit types.
    std::vector<std::uint8_t> bytes(int count) {
        std::uniform_int_distribution<int> byte(0, 255);
        std::vector<std::uint8_t> v(static_cast<std::size_t>(count));
        for (auto& b : v)
            b = std::uint8_t(byte(random_));
        return v;
    }

    const RowKernels sse2 = sse2RowKernels();
    const RowKernels avx2 = avx2RowKernels();
    // The fixed seed makes a failure repeatable. All generators draw from this one engine, so
    // adding or reordering calls within a test changes the data that follows.
    std::mt19937 random_{11};
};

// The tolerance grows with the value, from 0.00001 at 0 to 0.00002 at 1, since a fused
// multiply-add rounds once where separate steps round twice. A failed ASSERT leaves only this
// helper, so the calling test goes on to its next comparison.
void expectNear(const std::vector<float>& a, const std::vector<float>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(a[i], b[i], 1e-5f * (1 + std::abs(a[i]))) << "at " << i;
}

// One level is allowed because a value close to a half can round up in one kernel and down in the
// other.
void expectWithinOne(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_LE(std::abs(int(a[i]) - int(b[i])), 1) << "at " << i;
}

// Lengths with every remainder of the vector steps.
const int lengths[] = {1, 2, 3, 5, 8, 13, 67, 100};

// Reading is compared as floats and writing as bytes, each from its own random input, so an error
// in one direction cannot hide one in the other.
TEST_F(RowKernelsTest, ConversionsAgree) {
    for (int n : lengths) {
        const auto stored = bytes(n * 4);
        std::vector<float> a(std::size_t(n) * 4), b(a.size());
        sse2.bgraToFloat(stored.data(), n, a.data());
        avx2.bgraToFloat(stored.data(), n, b.data());
        expectNear(a, b);
        const auto rgba = pixels(n);
        std::vector<std::uint8_t> x(std::size_t(n) * 4), y(x.size());
        sse2.floatToBgra(rgba.data(), n, x.data());
        avx2.floatToBgra(rgba.data(), n, y.data());
        expectWithinOne(x, y);
    }
}

TEST_F(RowKernelsTest, BlendsMixesAndSumsAgree) {
    for (int n : lengths) {
        const auto in = pixels(n), bg = pixels(n);
        // redMaskBlend gets a mask of four floats a pixel here, unlike the fused kernels further
        // down, which get one.
        const auto mask = floats(n * 4);
        std::vector<float> a(std::size_t(n) * 4), b(a.size());
        sse2.redMaskBlend(in.data(), bg.data(), mask.data(), n, a.data());
        avx2.redMaskBlend(in.data(), bg.data(), mask.data(), n, b.data());
        expectNear(a, b);
        sse2.sourceOver(in.data(), bg.data(), n, a.data());
        avx2.sourceOver(in.data(), bg.data(), n, b.data());
        expectNear(a, b);
        // mix and weightedSum count floats, hence n * 4; the other kernels in this test count
        // pixels.
        sse2.mix(in.data(), 0.3f, bg.data(), 0.7f, n * 4, a.data());
        avx2.mix(in.data(), 0.3f, bg.data(), 0.7f, n * 4, b.data());
        expectNear(a, b);
        const auto matrix = floats(20);
        sse2.colorMatrix(in.data(), matrix.data(), n, a.data());
        avx2.colorMatrix(in.data(), matrix.data(), n, b.data());
        expectNear(a, b);
        // The second channel's bounds are 0 and 1, so there only the values that pixels() puts
        // slightly out of range are clipped. The other channels also clip ordinary values.
        const float low[4] = {0.1f, 0, 0.2f, 0.3f}, high[4] = {0.8f, 1, 0.5f, 0.9f};
        sse2.colorClamp(in.data(), low, high, n, a.data());
        avx2.colorClamp(in.data(), low, high, n, b.data());
        expectNear(a, b);
        const auto third = pixels(n), weights = floats(3);
        const float* rows[3] = {in.data(), bg.data(), third.data()};
        sse2.weightedSum(rows, weights.data(), 3, n * 4, a.data());
        avx2.weightedSum(rows, weights.data(), 3, n * 4, b.data());
        expectNear(a, b);
        for (int k : {1, 3, 4}) {
            // Each output pixel takes k input pixels, so the input is k times as wide. The weight
            // 1 / k turns the sum into a mean, and k = 1 covers a box of a single pixel.
            const auto wide = pixels(n * k);
            std::vector<float> c(std::size_t(n) * 4), d(c.size());
            sse2.boxSum(wide.data(), n, k, 1.0f / float(k), c.data());
            avx2.boxSum(wide.data(), n, k, 1.0f / float(k), d.data());
            expectNear(c, d);
        }
    }
}

TEST_F(RowKernelsTest, ResamplingAgrees) {
    // Shrinking a little, and enlarging about four times up to the last input pixel.
    for (int n : lengths) {
        for (int size : {n + 3, n / 4 + 2}) {
            const auto source4 = pixels(size), source1 = floats(size), w0 = floats(n);
            std::vector<int> first(static_cast<std::size_t>(n)),
                second(static_cast<std::size_t>(n));
            std::vector<float> w1(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k) {
                // Dividing by n + 1 keeps the index below size. With n = 100 and size = 27 the
                // last one is 99 * 27 / 101 = 26, the last source pixel, and the clamp below makes
                // the second tap 26 too instead of reading past the end.
                first[std::size_t(k)] = (k * size) / (n + 1);
                second[std::size_t(k)] = std::min(size - 1, first[std::size_t(k)] + 1);
                w1[std::size_t(k)] = 1 - w0[std::size_t(k)];
            }
            std::vector<float> a(std::size_t(n) * 4), b(a.size());
            // resample4 takes a weight for each float, so every pixel's weight is repeated for its
            // four channels. resample1 takes the weights as they are.
            std::vector<float> w04, w14;
            for (int k = 0; k < n * 4; ++k) {
                w04.push_back(w0[std::size_t(k / 4)]);
                w14.push_back(w1[std::size_t(k / 4)]);
            }
            sse2.resample4(source4.data(), first.data(), second.data(), w04.data(), w14.data(), n,
                           a.data());
            avx2.resample4(source4.data(), first.data(), second.data(), w04.data(), w14.data(), n,
                           b.data());
            expectNear(a, b);
            std::vector<float> c(static_cast<std::size_t>(n)), d(c.size());
            sse2.resample1(source1.data(), size, first.data(), second.data(), w0.data(), w1.data(),
                           n, c.data());
            avx2.resample1(source1.data(), size, first.data(), second.data(), w0.data(), w1.data(),
                           n, d.data());
            expectNear(c, d);
        }
    }
}

TEST_F(RowKernelsTest, FourfoldEnlargingAgreesWithResampling) {
    // Weights for the four output pixels that share a source pixel. Their centres lie at -0.375,
    // -0.125, 0.125 and 0.375 from its centre; with the source starting one pixel earlier these
    // become 0.625, 0.875, 1.125 and 1.375, whose fractions are w1.
    const float w0[4] = {0.375f, 0.125f, 0.875f, 0.625f};
    const float w1[4] = {0.625f, 0.875f, 0.125f, 0.375f};
    for (int n : lengths) {
        // Output pixel n − 1 reads up to source pixel (n − 1) / 4 + 2.
        const auto source = pixels((n - 1) / 4 + 3);
        std::vector<int> first, second;
        std::vector<float> w04, w14;
        for (int k = 0; k < n; ++k) {
            // The pair of source pixels moves on in the middle of each group of four. Output pixel
            // 5 reads source pixels 1 and 2 with weights 0.125 and 0.875, output pixel 6 reads 2
            // and 3 with 0.875 and 0.125.
            first.push_back(k / 4 + (k % 4 >= 2 ? 1 : 0));
            second.push_back(first.back() + 1);
            for (int c = 0; c < 4; ++c) {
                w04.push_back(w0[k % 4]);
                w14.push_back(w1[k % 4]);
            }
        }
        std::vector<float> expected(std::size_t(n) * 4), a(expected.size()), b(expected.size());
        sse2.resample4(source.data(), first.data(), second.data(), w04.data(), w14.data(), n,
                       expected.data());
        sse2.enlarge4(source.data(), w0, w1, n, a.data());
        avx2.enlarge4(source.data(), w0, w1, n, b.data());
        // Both are held against the general resampling rather than each other, so a mistake shared
        // by the two enlarge4 kernels would show as well.
        expectNear(a, expected);
        expectNear(b, expected);
    }
}

TEST_F(RowKernelsTest, FusedRowsAgree) {
    for (int n : lengths) {
        const auto stored = bytes(n * 4);
        // The local mask hides the fixture's method of that name, which is why the calls are
        // written this->mask.
        const auto a = pixels(n), b = pixels(n), mask = this->mask(n);
        const float color[4] = {0.1f, 0.2f, 0.3f, 0.5f};
        std::vector<float> x(std::size_t(n) * 4), y(x.size());
        std::vector<std::uint8_t> p(std::size_t(n) * 4), q(p.size());
        // The count is in pixels here, while plain mix takes it in floats.
        sse2.mixToBgra(a.data(), 0.25f, b.data(), 0.75f, n, p.data());
        avx2.mixToBgra(a.data(), 0.25f, b.data(), 0.75f, n, q.data());
        expectWithinOne(p, q);
        sse2.blendStoredOverMix(stored.data(), a.data(), 0.6f, b.data(), 0.4f, mask.data(), n,
                                x.data());
        avx2.blendStoredOverMix(stored.data(), a.data(), 0.6f, b.data(), 0.4f, mask.data(), n,
                                y.data());
        expectNear(x, y);
        // The mask as a row, and mixed from two rows with the same runs of 1 and 0.
        const auto otherMask = this->mask(n);
        // A RowMix is two rows, each followed by its weight. A single row is passed as itself with
        // weight 1 and again with weight 0, so both pointers lead to real data.
        const RowMix bg{a.data(), 0.6f, b.data(), 0.4f};
        for (const RowMix& m : {RowMix{mask.data(), 1, mask.data(), 0},
                                RowMix{mask.data(), 0.3f, otherMask.data(), 0.7f}}) {
            sse2.blendStoredOverMixToBgra(stored.data(), bg, m, n, p.data());
            avx2.blendStoredOverMixToBgra(stored.data(), bg, m, n, q.data());
            expectWithinOne(p, q);
            for (int k : {1, 2, 4, 5}) {
                // Only whole boxes are summed: 13 pixels at k = 5 give 2 runs and leave 3 pixels
                // over. A row shorter than one box has nothing to compare.
                const int runs = n / k;
                if (runs == 0)
                    continue;
                std::vector<float> s(std::size_t(runs) * 4), t(s.size());
                sse2.blendColorOverStoredBoxSums(color, stored.data(), m, k, 0.5f, runs, s.data());
                avx2.blendColorOverStoredBoxSums(color, stored.data(), m, k, 0.5f, runs, t.data());
                expectNear(s, t);
            }
        }
        sse2.blendColorOverStored(color, stored.data(), mask.data(), n, x.data());
        avx2.blendColorOverStored(color, stored.data(), mask.data(), n, y.data());
        expectNear(x, y);
    }
}

TEST_F(RowKernelsTest, StoredOverStoredIsTheBlendOverTheConvertedBackground) {
    for (int n : lengths) {
        const auto in = bytes(n * 4), bg = bytes(n * 4);
        const auto mask = this->mask(n), otherMask = this->mask(n);
        std::vector<float> converted(std::size_t(n) * 4);
        // Converted with the AVX2 kernel on purpose: the exact comparison below needs the expected
        // bytes to come from the same set of kernels throughout.
        avx2.bgraToFloat(bg.data(), n, converted.data());
        const RowMix background{converted.data(), 1, converted.data(), 0};
        for (const RowMix& m : {RowMix{mask.data(), 1, mask.data(), 0},
                                RowMix{mask.data(), 0.3f, otherMask.data(), 0.7f}}) {
            std::vector<std::uint8_t> expected(std::size_t(n) * 4), p(expected.size()),
                q(expected.size());
            avx2.blendStoredOverMixToBgra(in.data(), background, m, n, expected.data());
            sse2.blendStoredOverStoredToBgra(in.data(), bg.data(), m, n, p.data());
            avx2.blendStoredOverStoredToBgra(in.data(), bg.data(), m, n, q.data());
            // Within AVX2 the direct kernel must give the very bytes of the two-step way,
            // conversion and then blend. SSE2 may round differently by a level.
            ASSERT_EQ(q, expected) << n;
            expectWithinOne(p, q);
        }
    }
}

// Taps as a bilinear map along a row makes them: enlarging, shrinking and mirrored, running a
// pixel past both ends of the source (where the weight of the missing pixel is zero).
struct RowTaps {
    // Both indices always lie inside the source, even for a missing pixel, so a kernel may load
    // it; its zero weight keeps it out of the result.
    std::vector<int> first, second;
    std::vector<float> w0, w1;                 // four times over each, for resample4
    std::vector<std::int16_t> fixed0, fixed1;  // the same in 1/16384
};

// Makes the taps for output pixels spaced step source pixels apart; a negative step walks
// backwards from the right edge. At step 0.5 pixel 0 lies wholly outside and gets two zero
// weights, pixel 1 lies at -0.75 and takes 0.25 of source pixel 0, and pixel 3 lies at 0.25 and
// takes 0.75 of pixel 0 and 0.25 of pixel 1.
RowTaps rowTaps(int pixels, double step, int sourcePixels) {
    RowTaps t;
    const double start = step > 0 ? -1.0 : sourcePixels;
    for (int k = 0; k < pixels; ++k) {
        const double u = start + step * (k + 0.5) - 0.5;
        // floor, not a plain cast: a cast would turn -0.75 into 0 instead of -1 and make w
        // negative.
        const int a = int(std::floor(u));
        const float w = float(u - a);
        const bool firstInside = a >= 0 && a < sourcePixels;
        const bool secondInside = a + 1 >= 0 && a + 1 < sourcePixels;
        t.first.push_back(std::clamp(a, 0, sourcePixels - 1));
        t.second.push_back(std::clamp(a + 1, 0, sourcePixels - 1));
        const float w0 = firstInside ? 1 - w : 0, w1 = secondInside ? w : 0;
        for (int c = 0; c < 4; ++c) {
            t.w0.push_back(w0);
            t.w1.push_back(w1);
        }
        const int f1 = int(std::lround(w1 * 16384));
        // With both pixels present the first weight is what the second leaves of 16384, so the two
        // add up exactly; rounded separately they could come to one more. At an edge the remaining
        // weight is rounded alone, since the sum is meant to be less than one.
        const int f0 = !firstInside ? 0 : !secondInside ? int(std::lround(w0 * 16384)) : 16384 - f1;
        for (int c = 0; c < 4; ++c) {
            t.fixed0.push_back(std::int16_t(f0));
            t.fixed1.push_back(std::int16_t(f1));
        }
    }
    return t;
}

TEST_F(RowKernelsTest, FixedPointResamplingAgreesAndStaysWithinALevelOfTheFloats) {
    for (int n : lengths) {
        for (double step : {0.8, 0.5, 0.97, 1.7, -0.8}) {
            // Long enough for the span the taps cover, and one more: 8 pixels at step 0.5 get 5
            // source pixels.
            const int sourcePixels = int(std::ceil(n * std::abs(step))) + 1;
            const RowTaps t = rowTaps(n, step, sourcePixels);
            const auto rowA = bytes(sourcePixels * 4), rowB = bytes(sourcePixels * 4);
            // a and b are the two rows from SSE2, x and y the same rows from AVX2. They stay
            // 16-bit until mixFixedToBgra combines them into bytes.
            std::vector<std::int16_t> a(std::size_t(n) * 4), b(a.size()), x(a.size()), y(a.size());
            sse2.resampleBgra(rowA.data(), sourcePixels, t.first.data(), t.second.data(),
                              t.fixed0.data(), t.fixed1.data(), n, a.data());
            sse2.resampleBgra(rowB.data(), sourcePixels, t.first.data(), t.second.data(),
                              t.fixed0.data(), t.fixed1.data(), n, b.data());
            avx2.resampleBgra(rowA.data(), sourcePixels, t.first.data(), t.second.data(),
                              t.fixed0.data(), t.fixed1.data(), n, x.data());
            avx2.resampleBgra(rowB.data(), sourcePixels, t.first.data(), t.second.data(),
                              t.fixed0.data(), t.fixed1.data(), n, y.data());
            // Fixed point leaves no room for rounding differences between instruction sets, so
            // these rows must be equal, not just near.
            ASSERT_EQ(a, x) << n << " " << step;
            ASSERT_EQ(b, y) << n << " " << step;
            // The same through float rows.
            std::vector<float> fa(std::size_t(sourcePixels) * 4), fb(fa.size());
            std::vector<float> ra(std::size_t(n) * 4), rb(ra.size());
            sse2.bgraToFloat(rowA.data(), sourcePixels, fa.data());
            sse2.bgraToFloat(rowB.data(), sourcePixels, fb.data());
            sse2.resample4(fa.data(), t.first.data(), t.second.data(), t.w0.data(), t.w1.data(), n,
                           ra.data());
            sse2.resample4(fb.data(), t.first.data(), t.second.data(), t.w0.data(), t.w1.data(), n,
                           rb.data());
            // An ordinary mix, one row alone, a row with its neighbour missing at an edge (weights
            // below one in total), and the halfway case, where rounding is most delicate.
            for (const auto& [wa, wb] : {std::pair{0.25f, 0.75f}, std::pair{1.0f, 0.0f},
                                         std::pair{0.0f, 0.6f}, std::pair{0.5f, 0.5f}}) {
                const int fwb = int(std::lround(wb * 16384));
                // The same rule as in rowTaps. For 0 and 0.6 the weights become 0 and 9830;
                // without the test for zero the absent row would get the remaining 6554.
                const int fwa = wa == 0 ? 0 : wb == 0 ? int(std::lround(wa * 16384)) : 16384 - fwb;
                std::vector<std::uint8_t> p(std::size_t(n) * 4), q(p.size()), r(p.size());
                sse2.mixFixedToBgra(a.data(), fwa, b.data(), fwb, n, p.data());
                avx2.mixFixedToBgra(a.data(), fwa, b.data(), fwb, n, q.data());
                sse2.mixToBgra(ra.data(), wa, rb.data(), wb, n, r.data());
                // p and q must match exactly, so comparing p alone with the float result covers
                // both kernels.
                ASSERT_EQ(p, q) << n << " " << step << " " << wa;
                expectWithinOne(p, r);
            }
        }
    }
}

// Four rows of 4n pixels become one row of n, each output byte the mean of a 4 by 4 block in its
// channel.
TEST_F(RowKernelsTest, QuarterShrinkAgreesAndRoundsTheMean) {
    for (int n : lengths) {
        const std::vector<std::uint8_t> rows[4] = {bytes(n * 16), bytes(n * 16), bytes(n * 16),
                                                   bytes(n * 16)};
        const std::uint8_t* r[4] = {rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data()};
        std::vector<std::uint8_t> a(std::size_t(n) * 4), b(a.size());
        sse2.quarterBgra(r, n, a.data());
        avx2.quarterBgra(r, n, b.data());
        ASSERT_EQ(a, b);
        for (int i = 0; i < n * 4; ++i) {
            int sum = 0;
            for (int k = 0; k < 16; ++k)
                sum += rows[k / 4][std::size_t((i / 4) * 16 + (k % 4) * 4 + i % 4)];
            // Adding 8 rounds halves up: a sum of 24, a mean of 1.5, gives 2, while 23 gives 1.
            // The match is exact, so averaging in stages with rounding between them would fail.
            ASSERT_EQ(a[std::size_t(i)], (sum + 8) / 16) << "at " << i;
        }
    }
}

TEST_F(RowKernelsTest, RecursiveSectionsAgree) {
    for (int lanes : {4, 16, 20, 68}) {
        const int steps = 9;
        std::vector<std::vector<float>> rows;
        // The kernel is handed one input row more than there are steps.
        for (int k = 0; k < steps + 1; ++k)
            rows.push_back(floats(lanes));
        std::vector<const float*> x;
        for (int k = 0; k <= steps; ++k)
            x.push_back(rows[std::size_t(k)].data());
        const float c[8] = {0.3f, 0.2f, -0.5f, 0.1f, 0.25f, -0.1f, -0.3f, 0.05f};
        // Four state values a lane, the same start for both kernels.
        std::vector<float> sa = floats(lanes * 4), sb = sa;
        // Both sets of outputs start with equal contents, so whatever a kernel adds to or leaves
        // alone still compares equal.
        std::vector<std::vector<float>> oa(static_cast<std::size_t>(steps), floats(lanes)), ob = oa;
        std::vector<float*> pa, pb;
        for (int k = 0; k < steps; ++k) {
            // Steps 1, 4 and 7 have no output row, so the kernels must accept null there and still
            // carry the state on.
            pa.push_back(k % 3 == 1 ? nullptr : oa[std::size_t(k)].data());
            pb.push_back(k % 3 == 1 ? nullptr : ob[std::size_t(k)].data());
        }
        // The state is not reset in between: the second run continues from where the first left
        // it, separately for each kernel.
        for (bool add : {false, true}) {
            sse2.sectionsRun(x.data(), pa.data(), steps, add, c, sa.data(), lanes);
            avx2.sectionsRun(x.data(), pb.data(), steps, add, c, sb.data(), lanes);
            expectNear(sa, sb);
            for (int k = 0; k < steps; ++k)
                expectNear(oa[std::size_t(k)], ob[std::size_t(k)]);
        }
    }
}

}  // namespace
}  // namespace tavorix
