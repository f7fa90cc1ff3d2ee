#include <gtest/gtest.h>

#include "ui/ViewTexts.h"
#include "ui/ZoomStops.h"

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
    EXPECT_EQ(
        ViewTexts::statusText(false, "OBS Virtual Camera", "OBS Virtual Camera").toStdString(),
        "A virtuális kamera szünetel");
    EXPECT_EQ(ViewTexts::statusText(true, {}, {}).toStdString(),
              "Nincs virtuális kamera. Telepítsd az OBS-t, és indítsd el benne egyszer a "
              "virtuális kamerát.");
    EXPECT_EQ(ViewTexts::statusText(true, "OBS Virtual Camera", "OBS Virtual Camera").toStdString(),
              "A meeting appban válaszd ezt: OBS Virtual Camera");
    EXPECT_EQ(ViewTexts::statusText(true, "Tavorix", "Tavorix").toStdString(),
              "A meeting appban válaszd ezt: Tavorix");
    EXPECT_EQ(ViewTexts::statusText(true, "tavorix", "Tavorix").toStdString(),
              "A böngészők és a PipeWire-kamerát használó appok már látják: Tavorix. A V4L2 "
              "eszközt kérő programokhoz telepítsd a Tavorix kamerát, vagy indítsd őket így: "
              "pw-v4l2 program");
}

TEST(ViewTexts, ZoomTextHasAtMostTwoFractionDigitsAndADecimalComma) {
    const std::pair<double, const char*> cases[] = {
        {1, "1×"}, {1.25, "1,25×"}, {1.5, "1,5×"},    {1.3, "1,3×"},
        {2, "2×"}, {2.996, "3×"},   {1.234, "1,23×"},
    };
    for (const auto& [zoom, text] : cases)
        EXPECT_EQ(ViewTexts::zoomText(zoom).toStdString(), text) << zoom;
}

TEST(ViewTexts, PercentRoundsToWholeNumbers) {
    EXPECT_EQ(ViewTexts::percent(0.35).toStdString(), "35%");
    EXPECT_EQ(ViewTexts::percent(0.454).toStdString(), "45%");
    EXPECT_EQ(ViewTexts::percent(1).toStdString(), "100%");
}

TEST(ViewTexts, EffectMenuTextNamesTheTitleTheOneEntryOrTheCount) {
    EXPECT_EQ(ViewTexts::effectMenuText("Testeffekt", {}).toStdString(), "Testeffekt");
    EXPECT_EQ(ViewTexts::effectMenuText("Jelmez", {"Róka"}).toStdString(), "Róka");
    EXPECT_EQ(ViewTexts::effectMenuText("Testeffekt", {"Rajzfilm", "Klónok"}).toStdString(),
              "2 effekt");
    EXPECT_EQ(ViewTexts::effectMenuTip("Jelmez", {}).toStdString(), "Jelmez");
    EXPECT_EQ(ViewTexts::effectMenuTip("Háttér, figura", {"Tűzijáték", "Kutya"}).toStdString(),
              "Háttér, figura: Tűzijáték, Kutya");
}

TEST(ViewTexts, BackgroundNamesCountFromOneByKind) {
    EXPECT_EQ(ViewTexts::backgroundName("/b/a.jpg", 0).toStdString(), "Háttérkép 1");
    EXPECT_EQ(ViewTexts::backgroundName("/b/b.mov", 1).toStdString(), "Háttérvideó 2");
    EXPECT_EQ(ViewTexts::backgroundName("/b/c.png", 2).toStdString(), "Háttérkép 3");
}

TEST(ZoomStops, SliderValuesCloseToAStopSnapToIt) {
    const std::pair<double, double> cases[] = {
        {1.27, 1.25}, {1.30, 1.30}, {1.02, 1}, {1.5349, 1.5}, {1.536, 1.536}, {1.97, 2},
    };
    for (const auto& [value, snapped] : cases)
        EXPECT_DOUBLE_EQ(ZoomStops::snapped(value), snapped) << value;
}

}  // namespace

}  // namespace tavorix::testing
