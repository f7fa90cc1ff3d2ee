/*
 * Feeds StreamWatchdog hand-written times instead of a real clock, so the tests wait for nothing.
 * The first test replays tables of frames and checks, each on a new watchdog started at 0.0. The
 * second covers a watchdog that was not started or was stopped again.
 */
#include "capture/StreamWatchdog.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavorix {
namespace {

using Action = StreamWatchdog::Action;

TEST(StreamWatchdogTest, RestartsOnceThenReportsOnce) {
    struct Step {
        enum Kind { frame, check } kind;
        double at;
        Action expected = Action::none;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The limit is 2.0, inclusive: a check 1.9 after the start or the last frame gives none, one
    // at 2.0 gives restart, and 2.0 more without a frame gives report. In the third case the frame
    // at 3.0 moves the next restart to 5.0.
    const Case cases[] = {
        {"frames keep it quiet",
         {{Step::frame, 1.5}, {Step::check, 3.0}, {Step::frame, 4.9}, {Step::check, 6.8}}},
        {"no frame from the start",
         {{Step::check, 1.9},
          {Step::check, 2.0, Action::restart},
          {Step::check, 3.9},
          {Step::check, 4.0, Action::report},
          {Step::check, 9.0},
          {Step::check, 20.0}}},
        {"a frame after the restart starts over",
         {{Step::check, 2.5, Action::restart},
          {Step::frame, 3.0},
          {Step::check, 4.9},
          {Step::check, 5.0, Action::restart},
          {Step::check, 7.0, Action::report}}},
        {"a frame after the report watches again",
         {{Step::check, 2.0, Action::restart},
          {Step::check, 4.0, Action::report},
          {Step::frame, 10.0},
          {Step::check, 12.0, Action::restart}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamWatchdog watchdog;
        watchdog.start(0.0);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.at);
            if (step.kind == Step::frame) {
                watchdog.goodFrame(step.at);
            } else {
                EXPECT_EQ(watchdog.check(step.at), step.expected);
            }
        }
    }
}

TEST(StreamWatchdogTest, NothingWhileNotWatching) {
    StreamWatchdog watchdog;
    // A frame alone does not begin the watch, though the check at 10.0 is far past the limit.
    watchdog.goodFrame(0.0);
    EXPECT_EQ(watchdog.check(10.0), Action::none);
    watchdog.start(0.0);
    watchdog.stop();
    EXPECT_FALSE(watchdog.isWatching());
    EXPECT_EQ(watchdog.check(10.0), Action::none);
}

}  // namespace
}  // namespace tavorix
