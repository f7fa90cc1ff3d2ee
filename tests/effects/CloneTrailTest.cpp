#include "effects/looks/CloneTrail.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>

#include "KernelFixtures.h"
#include "effects/looks/ClonesFragment.h"
#include "fakes/TestPictures.h"
#include "imaging/exec/FrameRenderer.h"
#include "imaging/exec/RenderContext.h"
#include "imaging/plan/BuiltInRules.h"
#include "support/PixelDifference.h"

namespace tavorix {
namespace {

const QColor first(220, 40, 40);
const QColor later(40, 40, 220);
const QColor room(90, 90, 90);

// A person standing in the middle (x 760…1160, from the bottom up to y 700) of a 1920 × 1080
// frame; the frames are one colour all over, so a clone shows which frame it was cut from.
struct Trail {
    CloneTrail trail;
    PixelBuffer maskBuffer = fakes::rectangleMask(192, 108, 76, 38, 116, 108);
    Image mask = Image::fromPixelBuffer(maskBuffer).transformed(AffineTransform::scale(10, 10));
    FrameRenderer renderer{outputSize};

    Image frame(QColor colour) const {
        return Image::fromPixelBuffer(fakes::solidBuffer(1920, 1080, colour));
    }
    Image apply(QColor colour, double now) { return trail.apply(frame(colour), mask, now); }
    // The colour at (x, y), y up.
    QColor at(const Image& image, int x, int y) {
        return fakes::colourAt(*renderer.render(image), x, 1079 - y);
    }
};

QColor darkened(QColor c, double scale) {
    const double b = 0.55 + 0.4 * scale;
    return QColor(int(c.red() * b), int(c.green() * b), int(c.blue() * b));
}

// Where each clone of the table shows the person's middle.
struct Spot {
    int x, y;
    double scale;
};
constexpr Spot spots[] = {{160, 230, 0.66}, {1760, 230, 0.66}, {520, 300, 0.82}, {1400, 300, 0.82}};

TEST(CloneTrailTest, InTheFirstFifthOfASecondEveryCloneShowsTheOldestCutOut) {
    Trail t;
    Image out;
    for (int k = 0; k <= 6; ++k)
        out = t.apply(k == 0 ? first : later, 100 + k / 30.0);
    for (const Spot& spot : spots) {
        EXPECT_TRUE(fakes::near(t.at(out, spot.x, spot.y), darkened(first, spot.scale), 4))
            << spot.x << ": " << t.at(out, spot.x, spot.y).name().toStdString();
    }
    // The live person is in front, the room around the clones is untouched.
    EXPECT_TRUE(fakes::near(t.at(out, 960, 300), later, 2));
    EXPECT_TRUE(fakes::near(t.at(out, 960, 900), later, 2));
}

TEST(CloneTrailTest, EachCloneStandsAtItsOffsetScaledAboutItsMiddle) {
    Trail t;
    const Image out = t.apply(first, 100);
    // The person, 400 px wide, is 264 px wide in a far clone (±800 px from the middle) and
    // 328 px in a near one (±440 px): inside near both edges of each, the room just beyond.
    struct Probe {
        int x, y;
        double scale;  // of the clone seen there; 0 for the room
    };
    const Probe probes[] = {
        {40, 230, 0.66},   {280, 230, 0.66},  {310, 230, 0},   // the far left one at 160
        {1640, 230, 0.66}, {1880, 230, 0.66}, {1610, 230, 0},  // the far right one at 1760
        {340, 300, 0},     {370, 300, 0.82},  {670, 300, 0.82},  {700, 300, 0},   // near left, 520
        {1220, 300, 0},    {1250, 300, 0.82}, {1550, 300, 0.82}, {1580, 300, 0},  // near right
        {160, 480, 0},     {520, 590, 0},  // above their heads, 462 and 574 px high
    };
    for (const Probe& p : probes) {
        const QColor expected = p.scale > 0 ? darkened(first, p.scale) : first;
        EXPECT_TRUE(fakes::near(t.at(out, p.x, p.y), expected, 4))
            << p.x << ", " << p.y << ": " << t.at(out, p.x, p.y).name().toStdString();
    }
}

TEST(CloneTrailTest, ACloneShowsTheNewestCutOutAtLeastItsDelayOld) {
    Trail t;
    Image out;
    for (int k = 0; k <= 9; ++k)
        out = t.apply(k == 0 ? first : later, 100 + k / 30.0);
    // 0.3 s: only the 0.22 s clone has a cut-out old enough; the others still show the first.
    EXPECT_TRUE(fakes::near(t.at(out, 520, 300), darkened(later, 0.82), 4));
    EXPECT_TRUE(fakes::near(t.at(out, 1400, 300), darkened(first, 0.82), 4));
    EXPECT_TRUE(fakes::near(t.at(out, 160, 230), darkened(first, 0.66), 4));

    const auto& history = t.trail.history();
    const double now = history.back().time;
    EXPECT_EQ(&CloneTrail::entryFor(history, 0.22, now), &history[2]);
    EXPECT_EQ(&CloneTrail::entryFor(history, 0.5, now), &history.front());
}

TEST(CloneTrailTest, TheHistoryReachesJustPastSixTenthsOfASecond) {
    Trail t;
    for (int k = 0; k < 60; ++k)
        t.apply(room, 100 + k / 30.0);
    const auto& history = t.trail.history();
    const double now = history.back().time;
    ASSERT_GE(history.size(), 2u);
    EXPECT_GT(now - history[0].time, 0.6);
    EXPECT_LE(now - history[1].time, 0.6);
    EXPECT_EQ(history[0].pixels.width(), 960);
    EXPECT_EQ(history[0].pixels.height(), 540);
}

TEST(CloneTrailTest, AStallOrAClockGoingBackStartsAFreshTrail) {
    struct Case {
        const char* name;
        double next;
    };
    for (const Case& c : {Case{"a 1.5 s stall", 101.5}, Case{"the clock going back", 99}}) {
        Trail t;
        for (int k = 0; k < 10; ++k)
            t.apply(room, 100 + k / 30.0);
        const Image out = t.apply(later, c.next);
        ASSERT_EQ(t.trail.history().size(), 1u) << c.name;
        EXPECT_EQ(t.trail.history().front().time, c.next) << c.name;
        // Every clone now shows this frame's person.
        EXPECT_TRUE(fakes::near(t.at(out, 1760, 230), darkened(later, 0.66), 4)) << c.name;
    }
}

TEST(CloneTrailTest, AGapOfOneSecondKeepsTheTrail) {
    Trail t;
    t.apply(room, 100);
    t.apply(room, 101);
    EXPECT_EQ(t.trail.history().size(), 2u);
}

TEST(CloneTrailTest, TheLayersInOnePassDrawWhatTheirCompositesDraw) {
    const auto& f = testing::KernelFixtures::shared();
    const Image textured = Image::fromPixelBuffer(f.frame);
    const Image room = Image::fromPixelBuffer(f.room);
    const Image mask = Image::fromPixelBuffer(f.mask);
    const Rect frame = testing::KernelFixtures::extent();
    CloneTrail trail;
    // Cut-outs of two pictures, so that the clones of different delays differ.
    for (int k = 0; k < 20; ++k) {
        const Image out = trail.apply(k % 3 == 0 ? room : textured, mask, 100 + k / 30.0);
        if (k % 4 != 1)
            continue;
        ASSERT_EQ(builtInRules().find(*out.node(), &RewriteRule::replace), &clonesRule);
        const QImage fused = RenderContext::renderBitmap(out, frame);
        // The layers composited one after another, as rendered today (the fragment's recipe),
        // and the fragment's reference evaluation.
        const QImage composites =
            RenderContext::renderBitmap(Image(out.node()->inputs()[0]), frame);
        const QImage reference = RenderContext::renderBitmap(out, frame, RuleTable::none());
        EXPECT_EQ(testing::largestByteDifference(fused, composites, true), 0) << k;
        EXPECT_EQ(testing::largestByteDifference(fused, reference, true), 0) << k;
    }
}

}  // namespace
}  // namespace tavorix
