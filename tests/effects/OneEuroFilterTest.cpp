#include "effects/OneEuroFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tavorix {
namespace {

constexpr double frame_s = 1.0 / 30;
constexpr OneEuroFilter::Settings settings{1, 0.01, 1};

// The weight of a new sample in a first-order low-pass of the cutoff, dt after the last.
double weight(double cutoff_Hz, double dt) {
    return 1 / (1 + 1 / (2 * std::numbers::pi * cutoff_Hz * dt));
}

TEST(OneEuroFilterTest, TheFirstSampleIsTakenAsItIs) {
    OneEuroFilter filter(settings);
    EXPECT_FALSE(filter.value());
    EXPECT_EQ(filter.filter(42, 7), 42);
    EXPECT_EQ(filter.value(), 42);
}

TEST(OneEuroFilterTest, TheCutoffRisesWithTheFilteredSpeed) {
    OneEuroFilter filter(settings);
    filter.filter(0, 0);
    // 10 units in 0.1 s: the speed estimate takes its weight of 100 units/s, and the cutoff
    // rises from 1 Hz by 0.01 Hz for each unit/s of it.
    const double speed = weight(1, 0.1) * 100;
    EXPECT_NEAR(filter.filter(10, 0.1), 10 * weight(1 + 0.01 * speed, 0.1), 1e-12);
}

TEST(OneEuroFilterTest, AValueAtRestIsSmoothedStronglyAndAMovingOneFollowsWithLittleLag) {
    // A value 4 units either side of its truth in turn, frame by frame.
    struct Case {
        const char* name;
        double speed;     // units per second
        double maxError;  // of the filtered value from the truth after the first second
    };
    const Case cases[] = {
        // A plain 1 Hz low-pass would lag the moving value by 300 / 2π ≈ 48 units.
        {"at rest", 0, 0.5},
        {"moving at 300 a second", 300, 15},
    };
    for (const Case& c : cases) {
        OneEuroFilter filter(settings);
        double worst = 0;
        for (int i = 0; i < 120; ++i) {
            const double t = i * frame_s;
            const double truth = 100 + c.speed * t;
            const double out = filter.filter(truth + (i % 2 ? 4 : -4), t);
            if (t >= 1)
                worst = std::max(worst, std::abs(out - truth));
        }
        EXPECT_LT(worst, c.maxError) << c.name;
    }
}

TEST(OneEuroFilterTest, ASampleNotLaterThanTheLastChangesNothingAndRestartsTheClock) {
    OneEuroFilter filter(settings);
    filter.filter(100, 10);
    EXPECT_EQ(filter.filter(200, 10), 100);
    EXPECT_EQ(filter.filter(200, 5), 100);
    // The next step counts from 5 s, not from 10 s.
    OneEuroFilter fresh(settings);
    fresh.filter(100, 5);
    EXPECT_EQ(filter.filter(110, 5 + frame_s), fresh.filter(110, 5 + frame_s));
}

TEST(OneEuroFilterTest, AResetStartsAfreshAtRest) {
    OneEuroFilter filter(settings);
    for (int i = 0; i < 30; ++i)
        filter.filter(10.0 * i, i * frame_s);
    filter.reset(50, 1);
    EXPECT_EQ(filter.value(), 50);
    // No speed is left over from before: the same value again stays exactly where it is.
    EXPECT_EQ(filter.filter(50, 1 + frame_s), 50);
}

}  // namespace
}  // namespace tavorix
