/*
 * Checks the times FrameTimeline gives to frames: without a timestamp the first gets the start and
 * later ones follow the last time given, while a real timestamp moves that base.
 */
#include "playback/FrameTimeline.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavorix {
namespace {

TEST(FrameTimelineTest, FramesWithoutTimestampsFollowThePreviousByAFrameDuration) {
    FrameTimeline timeline(2.0, 25);
    EXPECT_DOUBLE_EQ(timeline.timeOf(std::nullopt), 2.0);
    EXPECT_DOUBLE_EQ(timeline.timeOf(std::nullopt), 2.04);
    EXPECT_DOUBLE_EQ(timeline.timeOf(std::nullopt), 2.08);
    EXPECT_DOUBLE_EQ(timeline.timeOf(3.0), 3.0);
    EXPECT_DOUBLE_EQ(timeline.timeOf(std::nullopt), 3.04);
}

TEST(FrameTimelineTest, AnUnknownFrameRateCountsAsThirtyAFrameSecond) {
    for (const double rate : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()}) {
        FrameTimeline timeline(0, rate);
        // This first call only uses up the start time; the second reveals the frame duration.
        timeline.timeOf(std::nullopt);
        EXPECT_DOUBLE_EQ(timeline.timeOf(std::nullopt), 1.0 / 30) << rate;
    }
}

}  // namespace
}  // namespace tavorix
