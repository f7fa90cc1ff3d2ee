/*
 * Each test renders one shader over the shared 1920 × 1080 fixtures and checks a property that
 * must hold pixel by pixel, rather than comparing with a stored picture. run() builds the image,
 * renderedRgb() turns it into readable levels, and those are set against levels() of the frame or
 * the room at the same place. The mask decides which pixels a check applies to. Coordinates are y
 * up throughout, so mask, input and result have to be read through the helpers that flip the rows.
 */
#include <gtest/gtest.h>

#include "KernelFixtures.h"

namespace tavorix::testing {

namespace {

// The pictures and numbers must come in the order the shader takes them, since nothing here names
// them; the numbers are appended after the pictures.
Image run(Shader shader, const std::vector<const PixelBuffer*>& inputs,
          const std::vector<float>& numbers) {
    return *applyShader(shader, KernelFixtures::extent(),
                        KernelFixtures::arguments(inputs, numbers));
}

// Takes y from the bottom while row 0 of the buffer is the top: y = 0 reads row 1079 of a 1080-row
// mask.
std::uint8_t maskAt(const PixelBuffer& mask, int x, int y) {
    return mask.row(mask.height() - 1 - y)[x];
}

TEST(KernelEdgeCaseTest, CartoonLeavesEveryPixelBelowTheMaskThresholdAsItWas) {
    const KernelFixtures& f = KernelFixtures::shared();
    const RenderedRgb out = renderedRgb(run(Shader::cartoon, {&f.frame, &f.mask}, {}));
    long faint = 0, changedInside = 0;
    for (int y = 0; y < KernelFixtures::height; ++y) {
        for (int x = 0; x < KernelFixtures::width; ++x) {
            const int m = maskAt(f.mask, x, y);
            // In whole numbers the limit lies between 5 and 6: 5 × 50 = 250 is below 255, 6 × 50 =
            // 300 is not.
            if (m * 50 < 255) {  // m / 255 < 0.02
                // Zeros are left out of the count, so the check after the loops shows that levels
                // above 0 but under the threshold were really met. The fixture's faint band alone
                // gives 69 × 199 = 13,731 of them.
                faint += m > 0;
                ASSERT_EQ(out.at(x, y), levels(f.frame, x, y)) << x << ", " << y;
            } else if (m == 255) {
                // Without this count a shader that merely returned its input would pass. Levels
                // from 6 to 254 are checked by neither branch, as the effect may be blended in
                // there.
                changedInside += out.at(x, y) != levels(f.frame, x, y);
            }
        }
    }
    EXPECT_GT(faint, 1000);
    EXPECT_GT(changedInside, 100000);
}

TEST(KernelEdgeCaseTest, FireworksLeaveThePersonAsItWas) {
    const KernelFixtures& f = KernelFixtures::shared();
    // The property must hold at every moment, so several times are tried, one of them far into a
    // long run.
    for (float time : {0.2f, 1.0f, 1.9f, 2.6f, 777.7f}) {
        const RenderedRgb out = renderedRgb(run(Shader::fireworks, {&f.frame, &f.mask}, {time}));
        long lit = 0;
        for (int y = 0; y < KernelFixtures::height; y += 2) {
            for (int x = 0; x < KernelFixtures::width; ++x) {
                if (maskAt(f.mask, x, y) == 255) {
                    ASSERT_EQ(out.at(x, y), levels(f.frame, x, y))
                        << x << ", " << y << " at " << time;
                } else if (maskAt(f.mask, x, y) == 0) {
                    // Something must be drawn where the mask is 0, or leaving the person alone
                    // would prove nothing. Soft edge pixels, 1 to 254, count for neither side.
                    lit += out.at(x, y) != levels(f.frame, x, y);
                }
            }
        }
        EXPECT_GT(lit, 0) << time;
    }
}

TEST(KernelEdgeCaseTest, MeltAtProgressZeroReturnsTheInputWhereTheMaskIsZero) {
    const KernelFixtures& f = KernelFixtures::shared();
    const RenderedRgb out =
        renderedRgb(run(Shader::melt, {&f.frame, &f.room, &f.mask}, {0.0f, 5.0f}));
    for (int y = 0; y < KernelFixtures::height; ++y) {
        for (int x = 0; x < KernelFixtures::width; ++x) {
            // Only pixels wholly outside the person are held to the input; inside and on the soft
            // edge the shader may differ even at progress 0.
            if (maskAt(f.mask, x, y) == 0) {
                ASSERT_EQ(out.at(x, y), levels(f.frame, x, y)) << x << ", " << y;
            }
        }
    }
}

// A person whose blocks do not exist (the mask is 0 around every block centre) shows what lies
// under the blocks: from progress 0.07 on, the room all over the person's area.
TEST(KernelEdgeCaseTest, PixelsShowTheRoomInThePersonsAreaFromProgress007) {
    const KernelFixtures& f = KernelFixtures::shared();
    // Cuts a 12 × 12 hole into the middle of each 36 × 36 cell. At x = 520, bx is 16: with y = 16
    // the pixel is in a hole and gets 0, with y = 40 (by = 4) it gets 255.
    const PixelBuffer person = KernelFixtures::plane([](int x, int y) {
        const int bx = x % 36, by = y % 36;
        const bool centre = bx >= 12 && bx < 24 && by >= 12 && by < 24;
        return x > 500 && x < 1400 && y < 900 && !centre ? 255 : 0;
    });
    struct Case {
        float progress;
        bool room;
    };
    // The case at 0.035 is the counterpart: a shader that showed the room from the very start
    // would pass the other two but fail this one.
    for (const Case c : {Case{0.035f, false}, Case{0.07f, true}, Case{0.4f, true}}) {
        const RenderedRgb out =
            renderedRgb(run(Shader::pixels, {&f.frame, &f.room, &person}, {c.progress}));
        long room = 0, inside = 0;
        for (int y = 0; y < KernelFixtures::height; y += 3) {
            for (int x = 0; x < KernelFixtures::width; ++x) {
                if (maskAt(person, x, y) != 255)
                    continue;
                ++inside;
                const auto got = out.at(x, y), want = levels(f.room, x, y);
                // One level of difference in each channel is allowed for rounding between the
                // room's bytes and the rendered ones.
                room += std::abs(got[0] - want[0]) <= 1 && std::abs(got[1] - want[1]) <= 1 &&
                        std::abs(got[2] - want[2]) <= 1;
            }
        }
        if (c.room)
            EXPECT_EQ(room, inside) << c.progress;
        else
            EXPECT_LT(room, inside / 2) << c.progress;
    }
}

// The share of pixels of which a colour channel moves by more than 40 levels from a to b.
double changedShare(const RenderedRgb& a, const RenderedRgb& b) {
    long changed = 0;
    for (int y = 0; y < KernelFixtures::height; ++y) {
        for (int x = 0; x < KernelFixtures::width; ++x) {
            const auto p = a.at(x, y), q = b.at(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(p[std::size_t(c)] - q[std::size_t(c)]) > 40) {
                    ++changed;
                    // Leaves the channel loop at the first large change, so a pixel counts once
                    // however many of its channels jump.
                    break;
                }
            }
        }
    }
    return double(changed) / (double(KernelFixtures::width) * KernelFixtures::height);
}

// From one frame of the transition (3.2 s at 30 fps) to the next, grains move on rather than
// being drawn afresh, so few pixels jump: as the first grains leave, and as the last thin out
// (grains drawn afresh every frame change 0.5 % and 9 % of the pixels there).
TEST(KernelEdgeCaseTest, DustGrainsMoveOnFromFrameToFrame) {
    const KernelFixtures& f = KernelFixtures::shared();
    // One frame as a step of progress: 3.2 s × 30 = 96 frames for the whole transition.
    const float frame = 1.0f / 96.0f;
    struct Case {
        float progress;
        double most;
    };
    // Of 2,073,600 pixels, 0.2 % is about 4,147 and 6 % about 124,416; both limits lie below the
    // shares that redrawn grains would give.
    for (const Case c : {Case{0.3f, 0.002}, Case{0.7f, 0.06}}) {
        const RenderedRgb a =
            renderedRgb(run(Shader::dust, {&f.frame, &f.room, &f.mask}, {c.progress}));
        const RenderedRgb b =
            renderedRgb(run(Shader::dust, {&f.frame, &f.room, &f.mask}, {c.progress + frame}));
        EXPECT_LT(changedShare(a, b), c.most) << c.progress;
    }
}

// The person crumbles from the upper right: there more of them shows the room early on, and
// at the end nothing of them is left.
TEST(KernelEdgeCaseTest, DustCrumblesFromTheUpperRightAndLeavesTheRoom) {
    const KernelFixtures& f = KernelFixtures::shared();
    // The share of fully masked pixels in the half-open rectangle that show the room to within one
    // level. The rectangle must contain at least one such pixel, or the division is 0 / 0 and
    // gives NaN.
    const auto roomShare = [&](const RenderedRgb& out, int x0, int x1, int y0, int y1) {
        long room = 0, inside = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (maskAt(f.mask, x, y) != 255)
                    continue;
                ++inside;
                const auto got = out.at(x, y), want = levels(f.room, x, y);
                room += std::abs(got[0] - want[0]) <= 1 && std::abs(got[1] - want[1]) <= 1 &&
                        std::abs(got[2] - want[2]) <= 1;
            }
        }
        return double(room) / double(inside);
    };
    const RenderedRgb early = renderedRgb(run(Shader::dust, {&f.frame, &f.room, &f.mask}, {0.4f}));
    // The rectangles follow the fixture's person, centred on x = 960: the body reaches 330 px to
    // either side (630 and 1290) and the head ends at 720 + 150 = 870.
    const double upperRight = roomShare(early, 960, 1290, 540, 870);
    const double lowerLeft = roomShare(early, 630, 960, 0, 300);
    EXPECT_GT(upperRight, lowerLeft + 0.1) << lowerLeft;
    const RenderedRgb end = renderedRgb(run(Shader::dust, {&f.frame, &f.room, &f.mask}, {0.97f}));
    // An exact comparison works here: when every counted pixel shows the room, a number is divided
    // by itself.
    EXPECT_EQ(roomShare(end, 0, KernelFixtures::width, 0, KernelFixtures::height), 1.0);
}

}  // namespace

}  // namespace tavorix::testing
