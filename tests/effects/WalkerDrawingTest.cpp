#include "effects/walkers/WalkerDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "fakes/TestPictures.h"
#include "support/DrawingProbe.h"

namespace tavorix::testing {
namespace {

constexpr double pi = std::numbers::pi;
constexpr QPointF footPoint{200, 40};
// Opaque shapes are at least this opaque; the shadow (black at 0.45) never reaches it.
constexpr int opaque = 128;

DrawingProbe pictureOf(Walker walker, double phase, double time, bool walking) {
    const auto picture = drawWalker(walker, phase, time, walking);
    EXPECT_TRUE(picture.has_value());
    return DrawingProbe(picture.value_or(QImage()), footPoint);
}

DrawingProbe::Bounds boundsOf(const DrawingProbe& picture) {
    const auto bounds = picture.bounds(opaque);
    EXPECT_TRUE(bounds.has_value());
    return bounds.value_or(DrawingProbe::Bounds{});
}

std::string name(Walker walker) {
    return std::string(*walkerTable.raw(walker));
}

constexpr Walker animals[] = {Walker::dog, Walker::bear, Walker::mouse};

TEST(WalkerDrawingTest, StandingStillEachFigureStandsOnTheFootPoint) {
    // The box of each figure standing still at time 0 (no head bob, tail straight): its feet
    // (or tyres) on the ground line through the foot point, its measured ends.
    struct Case {
        Walker walker;
        DrawingProbe::Bounds bounds;
    };
    const Case cases[] = {
        {Walker::dog, {-115.5, 0, 158, 190}},
        {Walker::bear, {-98, 0, 154, 208}},
        // The mouse's big ear (up to 242) is cut off by the top of the picture.
        {Walker::mouse, {-175.5, 0, 169, 240}},
        {Walker::car, {-122, 0, 122, 147}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.walker));
        const DrawingProbe picture = pictureOf(c.walker, 0, 0, false);
        ASSERT_EQ(picture.image().size(), QSize(400, 280));
        const auto bounds = boundsOf(picture);
        EXPECT_NEAR(bounds.left, c.bounds.left, 2);
        EXPECT_NEAR(bounds.bottom, c.bounds.bottom, 1);
        EXPECT_NEAR(bounds.right, c.bounds.right, 2);
        EXPECT_NEAR(bounds.top, c.bounds.top, 2);
    }
}

// The lowest opaque point of the picture's column at drawing x; none in an empty column.
std::optional<double> lowestAt(const DrawingProbe& picture, double x) {
    for (double y = -40; y < 240; ++y) {
        if (picture.alpha(x, y) >= opaque)
            return y;
    }
    return std::nullopt;
}

TEST(WalkerDrawingTest, WalkingAnimalsBobWithTheirStride) {
    for (const Walker walker : animals) {
        SCOPED_TRACE(name(walker));
        // The belly's underside, in the column of the body's middle that no leg reaches.
        const DrawingProbe standing = pictureOf(walker, pi / 2, 0, false);
        const auto belly = lowestAt(standing, 0);
        ASSERT_TRUE(belly);
        EXPECT_NEAR(*belly, walker == Walker::bear ? 46 : 49, 1);
        // At a quarter stride every foot is down and the whole figure is raised by 4.
        const DrawingProbe quarter = pictureOf(walker, pi / 2, 0, true);
        EXPECT_NEAR(lowestAt(quarter, 0).value_or(0) - *belly, 4, 1);
        EXPECT_NEAR(boundsOf(quarter).bottom, 4, 1);
        // At the start of a stride the body is down; two feet are lifted, the others stand.
        const DrawingProbe start = pictureOf(walker, 0, 0, true);
        EXPECT_NEAR(lowestAt(start, 0).value_or(0), *belly, 1);
        EXPECT_NEAR(boundsOf(start).bottom, 0, 1);
    }
}

TEST(WalkerDrawingTest, TheCarBouncesOnWheelsThatStayOnTheGround) {
    const auto up = boundsOf(pictureOf(Walker::car, 0, pi / 44, true));
    const auto down = boundsOf(pictureOf(Walker::car, 0, 3 * pi / 44, true));
    EXPECT_NEAR(up.top - down.top, 3, 1);
    EXPECT_NEAR(up.bottom, 0, 1);
    EXPECT_NEAR(down.bottom, 0, 1);
}

TEST(WalkerDrawingTest, TheCarsWheelsRollClockwise) {
    // A twelfth of a turn clockwise from level: the spoke through the front hub points down
    // to the right, not up to the right.
    const DrawingProbe picture = pictureOf(Walker::car, (pi / 12) / 0.42, 0, true);
    const double x = 68 + 11 * std::cos(pi / 12);
    const double dy = 11 * std::sin(pi / 12);
    const QColor tyre = QColor::fromRgbF(0.12f, 0.13f, 0.16f);
    const QColor hub = QColor::fromRgbF(0.8f, 0.83f, 0.87f);
    EXPECT_TRUE(fakes::near(picture.colour(x, 30 - dy), tyre));
    EXPECT_TRUE(fakes::near(picture.colour(x, 30 + dy), hub));
}

TEST(WalkerDrawingTest, AnimalsShutTheirEyesAtTheStartOfEveryBlink) {
    // The white glint in the open eye, at (108, 165); the head bobs by 2·sin(3·time) < 0.5 px
    // at these times.
    for (const Walker walker : animals) {
        SCOPED_TRACE(name(walker));
        for (const double time : {1.0, 3.3}) {
            const QColor glint = pictureOf(walker, 0, time, false).colour(108, 165);
            EXPECT_TRUE(fakes::near(glint, Qt::white)) << time;
        }
        for (const double time : {0.05, 3.15}) {
            const QColor shut = pictureOf(walker, 0, time, false).colour(108, 165);
            EXPECT_FALSE(fakes::near(shut, Qt::white, 60)) << time;
        }
    }
}

TEST(WalkerDrawingTest, TheDogsTailWagsWhileStandingStill) {
    // Standing, the tail swings at 17 rad/s between its tips (−98, 156) and (−118, 140).
    const DrawingProbe left = pictureOf(Walker::dog, 0, pi / 34, false);
    const DrawingProbe right = pictureOf(Walker::dog, 0, 3 * pi / 34, false);
    EXPECT_GE(left.alpha(-98, 155), 250);
    EXPECT_LT(left.alpha(-119, 139), 60);
    EXPECT_GE(right.alpha(-118, 141), 250);
    EXPECT_LT(right.alpha(-97, 157), 60);
    EXPECT_NEAR(boundsOf(left).bottom, 0, 1);
}

TEST(WalkerDrawingTest, TheIconIsTheFigureMidStrideOnItsFootLine) {
    for (const Walker walker : {Walker::dog, Walker::bear, Walker::mouse, Walker::car}) {
        SCOPED_TRACE(name(walker));
        const auto icon = walkerIcon(walker);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->size(), QSize(400, 280));
        EXPECT_EQ(*icon, *drawWalker(walker, 0.7, 1, true));
        // 40 pixels above the bottom edge, raised by at most the 4-unit bob.
        const auto bounds = boundsOf(DrawingProbe(*icon, footPoint));
        EXPECT_GE(bounds.bottom, -1);
        EXPECT_LE(bounds.bottom, 4);
    }
}

}  // namespace
}  // namespace tavorix::testing
