#include <gtest/gtest.h>

#include "KernelFixtures.h"

namespace tavorix::testing {

namespace {

Image run(Shader shader, const std::vector<const PixelBuffer*>& inputs,
          const std::vector<float>& numbers) {
    return *applyShader(shader, KernelFixtures::extent(),
                        KernelFixtures::arguments(inputs, numbers));
}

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
            if (m * 50 < 255) {  // m / 255 < 0.02
                faint += m > 0;
                ASSERT_EQ(out.at(x, y), levels(f.frame, x, y)) << x << ", " << y;
            } else if (m == 255) {
                changedInside += out.at(x, y) != levels(f.frame, x, y);
            }
        }
    }
    EXPECT_GT(faint, 1000);
    EXPECT_GT(changedInside, 100000);
}

TEST(KernelEdgeCaseTest, FireworksLeaveThePersonAsItWas) {
    const KernelFixtures& f = KernelFixtures::shared();
    for (float time : {0.2f, 1.0f, 1.9f, 2.6f, 777.7f}) {
        const RenderedRgb out = renderedRgb(run(Shader::fireworks, {&f.frame, &f.mask}, {time}));
        long lit = 0;
        for (int y = 0; y < KernelFixtures::height; y += 2) {
            for (int x = 0; x < KernelFixtures::width; ++x) {
                if (maskAt(f.mask, x, y) == 255) {
                    ASSERT_EQ(out.at(x, y), levels(f.frame, x, y))
                        << x << ", " << y << " at " << time;
                } else if (maskAt(f.mask, x, y) == 0) {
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
    const PixelBuffer person = KernelFixtures::plane([](int x, int y) {
        const int bx = x % 36, by = y % 36;
        const bool centre = bx >= 12 && bx < 24 && by >= 12 && by < 24;
        return x > 500 && x < 1400 && y < 900 && !centre ? 255 : 0;
    });
    struct Case {
        float progress;
        bool room;
    };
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

}  // namespace

}  // namespace tavorix::testing
