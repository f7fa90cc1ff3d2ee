#include "effects/walkers/Silhouette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "effects/EffectRenderer.h"
#include "effects/costumes/CostumeDrawing.h"
#include "fakes/TestPictures.h"

namespace tavorix::testing {
namespace {

constexpr Size frame{1920, 1080};

// A one-channel mask of width × height, 255 where `person(x, y)` holds (row 0 at the top).
PixelBuffer maskOf(int width, int height, const std::function<bool(int x, int y)>& person) {
    PixelBuffer mask = *PixelBuffer::create(width, height, PixelBuffer::Format::OneComponent8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            mask.row(y)[x] = person(x, y) ? 255 : 0;
    }
    return mask;
}

// A person standing in the middle of a 192 × 108 mask (a tenth of the frame): shoulders from
// column 48 to 143 from row 60 down, a head from column 80 to 111 from row 20 down.
PixelBuffer centredPerson() {
    return maskOf(192, 108, [](int x, int y) {
        return (x >= 48 && x < 144 && y >= 60) || (x >= 80 && x < 112 && y >= 20);
    });
}

double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

Point highest(const Silhouette& line) {
    return *std::max_element(line.points().begin(), line.points().end(),
                             [](Point a, Point b) { return a.y < b.y; });
}

TEST(SilhouetteTest, ACentredPersonGives240EvenlySpacedPointsOverTheHead) {
    Silhouette line;
    ASSERT_TRUE(line.update(centredPerson(), frame, nullptr));
    const auto& points = line.points();
    ASSERT_EQ(points.size(), Silhouette::pointCount);
    // The path comes up from below the frame at the first sampled column and goes down again
    // at the last one.
    EXPECT_EQ(points.front(), (Point{480, -260}));
    EXPECT_EQ(points.back(), (Point{1400, -260}));
    // Resampled by arc length and then smoothed: the steps stay close to even.
    const double step = line.length() / double(points.size() - 1);
    for (std::size_t i = 1; i < points.size(); ++i)
        EXPECT_NEAR(distance(points[i - 1], points[i]), step, 0.35 * step) << i;
    // The top is over the head (x 800…1120, top at y 1080 − 200 = 880).
    const Point top = line.point(line.top());
    EXPECT_NEAR(top.x, 960, 160);
    EXPECT_NEAR(top.y, 880, 15);
    EXPECT_LE(highest(line).y, 880 + 1e-9);
}

TEST(SilhouetteTest, APersonAtAnEdgeLeavesTheFrameSideways) {
    struct Case {
        const char* name;
        PixelBuffer mask;
        Point first;
        Point last;
    };
    const Case cases[] = {
        {"cut by the left edge",
         maskOf(192, 108, [](int x, int y) { return x < 100 && y >= 50; }),
         {-260, 1080 - 500},
         {960, -260}},
        {"cut by the right edge",
         maskOf(192, 108, [](int x, int y) { return x >= 100 && y >= 40; }),
         {1000, -260},
         {1920 + 260, 1080 - 400}},
        {"cut by the right edge of a full-size mask",
         maskOf(1920, 1080, [](int x, int y) { return x >= 1000 && y >= 400; }),
         {1000, -260},
         {1920 + 260, 1080 - 400}},
        {"ending 40 pixels before the right edge",
         maskOf(192, 108, [](int x, int y) { return x >= 100 && x < 188 && y >= 40; }),
         {1000, -260},
         {1840, -260}},
        {"filling the frame from edge to edge",
         maskOf(192, 108, [](int x, int y) { return y >= 30 + x / 8; }),
         {-260, 1080 - 300},
         {1920 + 260, 1080 - 10 * (30 + 188 / 8 + 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Silhouette line;
        ASSERT_TRUE(line.update(c.mask, frame, nullptr));
        EXPECT_NEAR(line.points().front().x, c.first.x, 1e-9);
        EXPECT_NEAR(line.points().front().y, c.first.y, 1e-9);
        EXPECT_NEAR(line.points().back().x, c.last.x, 1e-9);
        EXPECT_NEAR(line.points().back().y, c.last.y, 1e-9);
    }
}

TEST(SilhouetteTest, TwentyColumnsOrFewerFailAndKeepTheOldOutline) {
    Silhouette line;
    ASSERT_TRUE(line.update(centredPerson(), frame, nullptr));
    const std::vector<Point> kept = line.points();
    struct Case {
        const char* name;
        PixelBuffer mask;
    };
    const Case cases[] = {
        {"20 sampled columns", maskOf(192, 108, [](int x, int y) { return x < 80 && y >= 40; })},
        {"a mask 80 columns wide", maskOf(80, 45, [](int, int y) { return y >= 10; })},
        {"nobody", maskOf(192, 108, [](int, int) { return false; })},
        {"only an isolated bright row", maskOf(192, 108, [](int, int y) { return y == 50; })},
        {"a colour buffer", fakes::solidBuffer(192, 108, Qt::white)},
        {"no buffer", PixelBuffer()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(line.update(c.mask, frame, nullptr)) << c.name;
        EXPECT_EQ(line.points(), kept) << c.name;
    }
    // One column more is enough.
    EXPECT_TRUE(line.update(maskOf(192, 108, [](int x, int y) { return x < 84 && y >= 40; }), frame,
                            nullptr));
}

TEST(SilhouetteTest, SpecksAboveThePersonArePassedOver) {
    // A bright row above the person, and pairs of set pixels 6 rows apart: no column's top is
    // there, since the pixel 8 rows further down is not set.
    const PixelBuffer mask = maskOf(192, 108, [](int x, int y) {
        return y == 10 || ((y == 20 || y == 26) && x % 8 == 0) || (x >= 48 && x < 144 && y >= 60);
    });
    Silhouette line;
    ASSERT_TRUE(line.update(mask, frame, nullptr));
    EXPECT_NEAR(highest(line).y, 1080 - 600, 1e-9);
}

TEST(SilhouetteTest, ANewOutlineIsBlendedIntoTheKeptOne) {
    const PixelBuffer lower = maskOf(192, 108, [](int x, int y) { return x >= 40 && y >= 60; });
    const PixelBuffer higher = maskOf(192, 108, [](int x, int y) { return x >= 40 && y >= 30; });
    Silhouette fresh;
    ASSERT_TRUE(fresh.update(higher, frame, nullptr));
    Silhouette line;
    ASSERT_TRUE(line.update(lower, frame, nullptr));
    const std::vector<Point> old = line.points();
    ASSERT_TRUE(line.update(higher, frame, nullptr));
    for (std::size_t i = 0; i < old.size(); ++i) {
        EXPECT_NEAR(line.points()[i].x, old[i].x + (fresh.points()[i].x - old[i].x) * 0.3, 1e-9);
        EXPECT_NEAR(line.points()[i].y, old[i].y + (fresh.points()[i].y - old[i].y) * 0.3, 1e-9);
    }
}

TEST(SilhouetteTest, TheRaiseRuleLiftsThePathOverAHelmet) {
    // The armour's helmet on a face 150 px wide centred on the head (x 960, y 780); its shell
    // reaches 203 drawing units above the face centre, its crest 210: about 152 px over it.
    const auto head = costumeHead(Costume::armor);
    ASSERT_TRUE(head);
    const Figure figure = EffectRenderer::dressedFigure(
        Image::fromBitmap(*head), costumeProfile(*head), {{960, 780}, 150, 0});
    const auto rule = [&](double x0, double x1) { return figure.top(x0, x1, frame.height); };
    Silhouette bare;
    ASSERT_TRUE(bare.update(centredPerson(), frame, nullptr));
    Silhouette raised;
    ASSERT_TRUE(raised.update(centredPerson(), frame, rule));

    EXPECT_NEAR(highest(bare).y, 880, 1);
    EXPECT_GT(highest(raised).y, 780 + 0.75 * 190);
    EXPECT_LE(highest(raised).y, 780 + 0.75 * 212);
    // The path is raised only where the helmet is (0.75 × 146 px each side of the face
    // centre, and a little beyond by the smoothing); its ends are where they were.
    for (const Point& point : raised.points()) {
        if (point.y > 880 + 10) {
            EXPECT_NEAR(point.x, 960, 0.75 * 146 + 30);
        }
    }
    EXPECT_EQ(raised.points().front(), bare.points().front());
    EXPECT_EQ(raised.points().back(), bare.points().back());
}

TEST(SilhouetteTest, ResamplingSpacesPointsEvenlyByArcLength) {
    const std::vector<Point> corner{{0, 0}, {0, 30}, {0, 30}, {10, 30}};
    const auto even = Silhouette::resample(corner, 5);
    const std::vector<Point> expected{{0, 0}, {0, 10}, {0, 20}, {0, 30}, {10, 30}};
    ASSERT_EQ(even.size(), expected.size());
    for (std::size_t i = 0; i < even.size(); ++i) {
        EXPECT_NEAR(even[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(even[i].y, expected[i].y, 1e-9) << i;
    }
    EXPECT_TRUE(Silhouette::resample(corner, 0).empty());
}

TEST(SilhouetteTest, SmoothingAveragesFivePointsAndKeepsTheEnds) {
    const std::vector<Point> spike{{0, 0}, {1, 0}, {2, 0}, {3, 50}, {4, 0}, {5, 0}, {6, 0}};
    const auto smooth = Silhouette::smooth(spike);
    ASSERT_EQ(smooth.size(), spike.size());
    EXPECT_EQ(smooth[0], spike[0]);
    EXPECT_EQ(smooth[1], spike[1]);
    EXPECT_EQ(smooth[5], spike[5]);
    EXPECT_EQ(smooth[6], spike[6]);
    for (std::size_t i = 2; i <= 4; ++i) {
        EXPECT_NEAR(smooth[i].x, double(i), 1e-9);
        EXPECT_NEAR(smooth[i].y, 10, 1e-9);
    }
    EXPECT_TRUE(Silhouette::smooth({}).empty());
}

TEST(SilhouetteTest, ThePathsTopAndPointsAlongIt) {
    const Silhouette line({{0, 0}, {10, 5}, {20, 5}, {30, 0}, {40, 0}});
    EXPECT_EQ(line.top(), 0.25);  // the first of the two highest
    EXPECT_EQ(line.point(-1), (Point{0, 0}));
    EXPECT_EQ(line.point(2), (Point{40, 0}));
    EXPECT_EQ(line.point(0.375), (Point{15, 5}));
    EXPECT_NEAR(line.length(), 2 * std::hypot(10, 5) + 20, 1e-9);
    EXPECT_EQ(Silhouette().length(), 0);
}

TEST(SilhouetteTest, PointsAlongThePathAreClampedToItsEnds) {
    const Silhouette line({{0, 0}, {10, 0}, {10, 20}});
    struct Case {
        double t;
        Point expected;
    };
    for (const Case& c : {Case{-1, {0, 0}}, Case{0.25, {5, 0}}, Case{0.5, {10, 0}},
                          Case{0.75, {10, 10}}, Case{1, {10, 20}}, Case{2, {10, 20}}}) {
        EXPECT_EQ(line.point(c.t), c.expected) << c.t;
    }
    EXPECT_EQ(line.length(), 30);
}

TEST(SilhouetteTest, TheTopIsTheFractionAtTheFirstHighestPoint) {
    EXPECT_EQ(Silhouette({{0, 1}, {1, 5}, {2, 9}, {3, 9}, {4, 2}}).top(), 0.5);
    EXPECT_EQ(Silhouette({{0, 7}}).top(), 0);
    EXPECT_EQ(Silhouette().length(), 0);
}

}  // namespace
}  // namespace tavorix::testing
