#include <gtest/gtest.h>

#include "ui/ViewTexts.h"

namespace tavorix::testing {

namespace {

TEST(ViewTexts, ClockShowsWholeMinutesAndSeconds) {
    const std::pair<double, const char*> cases[] = {
        {65.7, "1:05"}, {180, "3:00"}, {4.9, "0:04"}, {0, "0:00"}, {-2, "0:00"}, {599.99, "9:59"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(ViewTexts::clock(seconds).toStdString(), text) << seconds;
}

TEST(ViewTexts, StatusTextFollowsBroadcastingAndTarget) {
    EXPECT_EQ(ViewTexts::statusText(false, "OBS Virtual Camera").toStdString(),
              "A virtuális kamera szünetel");
    EXPECT_EQ(ViewTexts::statusText(true, {}).toStdString(),
              "Nincs virtuális kamera. Telepítsd az OBS-t, és indítsd el benne egyszer a "
              "virtuális kamerát.");
    EXPECT_EQ(ViewTexts::statusText(true, "OBS Virtual Camera").toStdString(),
              "A meeting appban válaszd ezt: OBS Virtual Camera");
}

}  // namespace

}  // namespace tavorix::testing
