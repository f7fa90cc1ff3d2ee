/*
 * Checks the costume drawings by probing pixels of rendered heads and bodies. Heads come
 * ready-made as 640 × 720 bitmaps, while bodies are painted here onto a blank canvas; both are
 * then read through a probe in drawing units, with y up and the face centre at (0, 0). One table
 * of expected boxes, colours and clear points serves several head tests, so a changed drawing has
 * to be matched there. The last tests cover the profile, the height of the drawing's top in each
 * sampled column, first on real heads and then on a hand-painted bitmap.
 */
#include "effects/costumes/CostumeDrawing.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "effects/Canvas.h"
#include "effects/costumes/Palette.h"
#include "fakes/TestPictures.h"
#include "support/DrawingProbe.h"

namespace tavorix::testing {
namespace {

// Pixels from the left and from the bottom edge to the face centre. A clown's top at y 338
// therefore lies 300 + 338 = 638 px above the bottom of the 720 px bitmap.
constexpr QPointF headOrigin{320, 300};
// The body's origin is on the top edge of its 1300 px canvas, so body points have negative y, down
// to −1300 at the bottom.
constexpr QPointF bodyOrigin{900, 1300};
// Opaque shapes are at least this opaque; the shadow (black at 0.4) never reaches it.
constexpr int opaque = 128;

// A missing head is reported without stopping, since an ASSERT can't be used in a function that
// returns a value. The null image put in its place then fails the size check of the first head
// test.
DrawingProbe headOf(Costume costume) {
    const auto head = costumeHead(costume);
    EXPECT_TRUE(head.has_value());
    return DrawingProbe(head.value_or(QImage()), headOrigin);
}

DrawingProbe bodyOf(Costume costume) {
    QImage body(1800, 1300, QImage::Format_ARGB32_Premultiplied);
    body.fill(Qt::transparent);
    {
        // The inner block ends the painter before the probe takes the image.
        QPainter painter(&body);
        Canvas::prepare(painter, body.height(), bodyOrigin);
        drawCostumeBody(costume, painter);
    }
    return DrawingProbe(body, bodyOrigin);
}

std::string name(Costume costume) {
    return std::string(*costumeTable.raw(costume));
}

// A point in drawing units and the colour expected there.
struct Sample {
    QPointF at;
    QColor colour;
};

struct HeadCase {
    Costume costume;
    // The box of the opaque pixels: left, bottom, right, top.
    DrawingProbe::Bounds bounds;
    // Points inside the drawn shapes, with their colour.
    std::vector<Sample> inside;
    // Points the drawing leaves transparent (outside the shapes or in a hole).
    std::vector<QPointF> clear;
};

// Eye holes belong in the clear points, such as the clown's at (±46, 32). The armor, robot and
// astronaut list only points outside their shapes, because their faces are covered or glazed.
std::vector<HeadCase> headCases() {
    using namespace palette;
    const QColor hair = Canvas::srgb(0.96, 0.33, 0.22);
    return {
        {Costume::armor,
         {-146, -163, 146, 210},
         {{{60, 150}, crimson},
          {{0, 150}, gold},
          {{-142, 20}, maroon},
          {{0, -40}, steel},
          {{0, 10}, ink},
          {{45, 18}, glow},
          {{-45, 18}, glow}},
         {{0, 240}, {200, 0}, {0, -200}}},
        {Costume::clown,
         {-202, -142, 202, 338},
         {{{150, 60}, hair},
          {{-150, 60}, hair},
          {{0, 120}, white},
          {{0, -25}, Canvas::srgb(0.9, 0.12, 0.16)},
          {{0, 240}, teal},
          {{10, 314}, yellow}},
         {{46, 32}, {-46, 32}, {0, 360}, {250, 0}}},
        {Costume::robot,
         {-156, -148, 156, 276},
         {{{0, 120}, steel},
          {{0, 157}, white},
          {{56, 34}, glow},
          {{-56, 34}, glow},
          {{0, 60}, ink},
          {{-40, -80}, ink},
          {{0, -80}, glow},
          {{0, 258}, Canvas::srgb(1, 0.35, 0.32)},
          {{0, 210}, slate}},
         {{60, 220}, {0, 300}}},
        {Costume::astronaut,
         {-222, -184, 222, 216},
         {{{0, 200}, white}, {{0, 160}, gold}, {{200, 40}, slate}, {{-200, 40}, slate}},
         {{0, 240}, {0, -230}, {260, 0}}},
        {Costume::hero,
         {-134, -23, 134, 97},
         {{{0, 40}, Canvas::srgb(0.18, 0.42, 0.9)},
          {{100, 50}, Canvas::srgb(0.18, 0.42, 0.9)},
          {{47, 52}, yellow},
          {{-47, 52}, yellow}},
         {{47, 32}, {-47, 32}, {0, 120}, {0, -60}}},
        {Costume::fox,
         {-144, -161, 144, 268},
         {{{0, 100}, orange},
          {{0, -120}, white},
          {{0, -60}, ink},
          {{103, 170}, ink},
          {{128, 200}, orange},
          {{58, -46}, white},
          {{-58, -46}, white}},
         {{48, 33}, {-48, 33}, {0, 300}}},
    };
}

TEST(CostumeDrawingTest, EveryHeadHasItsShapesWhereTheyAreDrawn) {
    for (const HeadCase& c : headCases()) {
        SCOPED_TRACE(name(c.costume));
        const DrawingProbe head = headOf(c.costume);
        // Stops the test before any probing if the head is missing or has another size. The ASSERT
        // leaves the whole test, so the costumes after the failing one go unchecked.
        ASSERT_EQ(head.image().size(), QSize(640, 720));
        const auto bounds = head.bounds(opaque);
        ASSERT_TRUE(bounds);
        EXPECT_NEAR(bounds->left, c.bounds.left, 3);
        EXPECT_NEAR(bounds->bottom, c.bounds.bottom, 3);
        EXPECT_NEAR(bounds->right, c.bounds.right, 3);
        EXPECT_NEAR(bounds->top, c.bounds.top, 3);
        for (const Sample& sample : c.inside) {
            SCOPED_TRACE(::testing::Message() << "at " << sample.at.x() << ", " << sample.at.y());
            // Solid shapes must be almost fully opaque, not merely above the limit used for the
            // box, or the person would shine through the costume.
            EXPECT_GE(head.alpha(sample.at.x(), sample.at.y()), 250);
            EXPECT_TRUE(fakes::near(head.colour(sample.at.x(), sample.at.y()), sample.colour))
                << head.colour(sample.at.x(), sample.at.y()).name().toStdString();
        }
        for (const QPointF& point : c.clear) {
            SCOPED_TRACE(::testing::Message() << "at " << point.x() << ", " << point.y());
            EXPECT_LE(head.alpha(point.x(), point.y()), 10);
        }
    }
}

TEST(CostumeDrawingTest, EveryHeadLeavesTheCornersOfItsBitmapTransparent) {
    for (const HeadCase& c : headCases()) {
        SCOPED_TRACE(name(c.costume));
        const QImage head = headOf(c.costume).image();
        // These are bitmap coordinates with y down, unlike the probe's; 639 and 719 are the last
        // column and row.
        for (const QPoint corner : {QPoint(0, 0), QPoint(639, 0), QPoint(0, 719), QPoint(639, 719)})
            EXPECT_EQ(qAlpha(head.pixel(corner)), 0);
    }
}

TEST(CostumeDrawingTest, TheRobotHidesTheWholeFace) {
    const DrawingProbe head = headOf(Costume::robot);
    // The grid spans 200 units across, x −100 to 100, and y −130 to 170. One pixel below full
    // opacity at any of its points fails the test.
    for (double x = -100; x <= 100; x += 20) {
        for (double y = -130; y <= 170; y += 20)
            EXPECT_EQ(head.alpha(x, y), 255) << x << ", " << y;
    }
}

TEST(CostumeDrawingTest, TheAstronautsFaceShowsThroughTintedGlassWithAReflection) {
    const DrawingProbe head = headOf(Costume::astronaut);
    // The glass: light blue at 0.16 over the cleared opening, over its own shadow (black at
    // 0.4 of the glass's alpha).
    const double glassAlpha = 255 * (0.16 + 0.4 * 0.16 * (1 - 0.16));
    // The formula gives 255 × (0.16 + 0.4 × 0.16 × 0.84) ≈ 54.5. Glass painted without clearing
    // the opening first would come out far more opaque.
    EXPECT_NEAR(head.alpha(0, 12), glassAlpha, 3);
    EXPECT_NEAR(head.alpha(60, -60), glassAlpha, 3);
    const QColor glass = head.colour(0, 12);
    EXPECT_GT(glass.blue(), glass.red() + 80);
    // The reflection runs over the upper left of the visor only (counter-clockwise from 1.9 to
    // 2.7 radians about (−10, 20)).
    EXPECT_GE(head.alpha(-84.6, 103.5), 150);
    // The mirror image of the point above must be plain glass, which fails if the reflection is
    // drawn on both sides.
    EXPECT_NEAR(head.alpha(84.6, 103.5), glassAlpha, 3);
}

TEST(CostumeDrawingTest, TheHeadsProfileIsTheHeightOfItsTopAboveTheFaceCentre) {
    const auto robot = costumeProfile(*costumeHead(Costume::robot));
    // One entry for every tenth of the 640 columns: entry i is column 10 · i, or x = 10 · i − 320.
    // Entry 32 is the centre, and entries 0 and 63 (x −320 and 310) lie outside the robot, which
    // ends at ±156.
    ASSERT_EQ(robot.size(), 64u);
    ASSERT_TRUE(robot[32]);
    EXPECT_NEAR(*robot[32], 276, 1.5);  // the antenna ball over the centre column
    EXPECT_FALSE(robot[0]);
    EXPECT_FALSE(robot[63]);

    // Through the visor opening only the helmet's top counts.
    const auto astronaut = costumeProfile(*costumeHead(Costume::astronaut));
    ASSERT_TRUE(astronaut[32] && astronaut[26]);
    EXPECT_NEAR(*astronaut[32], 216, 1.5);
    // Entry 26 is x −60 on the helmet's ellipse, centred at y 16 with radii 190 and 200, which
    // gives about 205.8.
    EXPECT_NEAR(*astronaut[26], 16 + 200 * std::sqrt(1 - (60.0 / 190) * (60.0 / 190)), 1.5);

    for (const HeadCase& c : headCases()) {
        SCOPED_TRACE(name(c.costume));
        const auto profile = costumeProfile(*costumeHead(c.costume));
        // Lower than any row of the bitmap can give (−300), so empty columns never win and a
        // profile without any top fails the check below.
        double highest = -1000;
        for (const auto& top : profile)
            highest = std::max(highest, top.value_or(-1000));
        // The tolerance is wider than for the boxes because a narrow tip can fall between two
        // sampled columns.
        EXPECT_NEAR(highest, c.bounds.top, 12);
    }
}

TEST(CostumeDrawingTest, TheIconIsTheHeadDrawing) {
    for (const HeadCase& c : headCases())
        EXPECT_EQ(*costumeIcon(c.costume), *costumeHead(c.costume)) << name(c.costume);
}

TEST(CostumeDrawingTest, EveryBodyCoversTheTorsoBelowTheFace) {
    using namespace palette;
    struct BodyCase {
        Costume costume;
        std::vector<Sample> inside;
    };
    const QColor red = Canvas::srgb(0.93, 0.25, 0.3);
    const BodyCase cases[] = {
        {Costume::armor, {{{0, -326}, glow}, {{0, -260}, gold}, {{180, -500}, maroon}}},
        {Costume::clown, {{{0, -340}, red}, {{0, -600}, red}, {{0, -246}, white}}},
        {Costume::robot,
         {{{355, -275}, white}, {{0, -170}, slate}, {{145, -285}, Canvas::srgb(1, 0.35, 0.32)}}},
        {Costume::astronaut,
         {{{68, -409}, glow}, {{-78, -408}, Canvas::srgb(1, 0.35, 0.32)}, {{0, -236}, slate}}},
        {Costume::hero, {{{0, -430}, navy}, {{0, -1000}, Canvas::srgb(0.18, 0.42, 0.9)}}},
        {Costume::fox, {{{300, -800}, orange}, {{0, -400}, white}}},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(name(c.costume));
        const DrawingProbe body = bodyOf(c.costume);
        // Points that every suit must cover completely, from the upper chest to 10 units above the
        // canvas's bottom edge.
        for (const QPointF point : {QPointF(0, -1000), QPointF(300, -600), QPointF(-300, -600),
                                    QPointF(380, -1290), QPointF(0, -300)})
            EXPECT_EQ(body.alpha(point.x(), point.y()), 255) << point.x() << ", " << point.y();
        // Above the shoulders beside the head, and far out to the sides, is left to the room.
        for (const QPointF point :
             {QPointF(300, -60), QPointF(-300, -60), QPointF(850, -700), QPointF(-850, -700)})
            EXPECT_EQ(body.alpha(point.x(), point.y()), 0) << point.x() << ", " << point.y();
        for (const Sample& sample : c.inside) {
            EXPECT_TRUE(fakes::near(body.colour(sample.at.x(), sample.at.y()), sample.colour))
                << sample.at.x() << ", " << sample.at.y() << ": "
                << body.colour(sample.at.x(), sample.at.y()).name().toStdString();
        }
    }
}

TEST(CostumeDrawingTest, TheProfileIsTheTopMostOpaqueRowOfEveryTenthColumn) {
    QImage head(640, 720, QImage::Format_ARGB32_Premultiplied);
    head.fill(Qt::transparent);
    QPainter painter(&head);
    // A helmet over columns 100…539 from row 120 down, with a faint rim (alpha 200) above it
    // and an opaque hole-free band lower down in column 20.
    painter.fillRect(100, 120, 440, 400, QColor(200, 30, 30));
    // Were alpha 200 counted, the helmet's columns would give 720 − 100 − 300 = 320 instead of
    // 300.
    painter.fillRect(100, 100, 440, 20, QColor(200, 30, 30, 200));
    // Alpha 201 does count. The band is a single pixel wide, so entry 2 finds it only by reading
    // column 20 itself; its top gives 720 − 600 − 300 = −180.
    painter.fillRect(20, 600, 1, 10, QColor(0, 0, 0, 201));
    painter.end();

    const auto profile = costumeProfile(head);
    ASSERT_EQ(profile.size(), 64u);
    EXPECT_EQ(profile[0], std::nullopt);
    EXPECT_EQ(profile[2], 720.0 - 600 - 300);
    EXPECT_EQ(profile[10], 720.0 - 120 - 300);
    EXPECT_EQ(profile[53], 720.0 - 120 - 300);
    // Column 540 is the first one past the helmet, which ends at 539.
    EXPECT_EQ(profile[54], std::nullopt);
}

// A null image gives an empty list, not 64 entries without a value.
TEST(CostumeDrawingTest, AnUnreadableHeadHasNoProfile) {
    EXPECT_TRUE(costumeProfile(QImage()).empty());
}

}  // namespace
}  // namespace tavorix::testing
