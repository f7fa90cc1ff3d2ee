/*
 * Pins down how a zoom and a two-way pan are limited, moved, stored and turned into a transform of
 * a picture. The constructor brings values into range, whereas decoding from JSON keeps them as
 * stored, so a decoded framing can lie out of range until moved builds a new one. The transform
 * tests follow single points, and the last tests apply a framing to a marked picture and render it
 * to see the same geometry in pixels.
 */
#include "imaging/recipe/Framing.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonDocument>
#include <cmath>
#include <limits>

#include "imaging/exec/RenderContext.h"

namespace tavorix {
namespace {

// Constructor arguments, then the values expected back. Zoom is held to 1 through 3 and each pan
// to -1 through 1, so (5, -3, 0.5) becomes (3, -1, 0.5).
struct ClampCase {
    double zoom, x, y;
    double wantZoom, wantX, wantY;
};

TEST(FramingTest, ConstructorClampsIntoRange) {
    const ClampCase cases[] = {
        {5, -3, 0.5, 3, -1, 0.5}, {0.2, 0, 0, 1, 0, 0},
        {2, 1.5, -1.5, 2, 1, -1}, {1.5, 0.25, -0.75, 1.5, 0.25, -0.75},
        {-4, 0, 9, 1, 0, 1},      {3, -1, 1, 3, -1, 1},
    };
    for (const ClampCase& c : cases) {
        const Framing framing(c.zoom, c.x, c.y);
        EXPECT_EQ(framing.zoom(), c.wantZoom) << c.zoom << " " << c.x << " " << c.y;
        EXPECT_EQ(framing.x(), c.wantX) << c.zoom << " " << c.x << " " << c.y;
        EXPECT_EQ(framing.y(), c.wantY) << c.zoom << " " << c.x << " " << c.y;
    }
}

TEST(FramingTest, AValueThatIsNotANumberTakesItsDefault) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // NaN fails every ordered comparison, so plain clamping would let it through; it has to be
    // caught apart and becomes zoom 1 or pan 0. Infinities do compare and go to the nearest limit.
    const ClampCase cases[] = {
        {nan, 0.5, -0.5, 1, 0.5, -0.5}, {2, nan, 0.5, 2, 0, 0.5},   {2, 0.5, nan, 2, 0.5, 0},
        {nan, nan, nan, 1, 0, 0},       {inf, -inf, inf, 3, -1, 1},
    };
    for (const ClampCase& c : cases) {
        const Framing framing(c.zoom, c.x, c.y);
        EXPECT_EQ(framing, Framing(c.wantZoom, c.wantX, c.wantY))
            << c.zoom << " " << c.x << " " << c.y;
        EXPECT_TRUE(std::isfinite(framing.zoom()) && std::isfinite(framing.x()) &&
                    std::isfinite(framing.y()));
    }
    // A NaN pointer move must leave the zoom alone.
    EXPECT_EQ(Framing(2, 0.5, 0).moved(nan, 0).zoom(), 2);
}

TEST(FramingTest, DefaultIsNoMagnificationAtTheCentre) {
    const Framing framing;
    EXPECT_EQ(framing.zoom(), 1);
    EXPECT_EQ(framing.x(), 0);
    EXPECT_EQ(framing.y(), 0);
    EXPECT_EQ(framing, Framing(1, 0, 0));
    EXPECT_NE(framing, Framing(1, 0.5, 0));
    // Equality is exact, so even a difference of 0.0001 in the zoom counts.
    EXPECT_NE(framing, Framing(1.0001, 0, 0));
    EXPECT_EQ(Framing::maxZoom, 3);
}

TEST(FramingTest, MovedWithoutMagnificationChangesNothing) {
    const Framing framing(1, 0.3, -0.4);
    // The pan step is 2 · move / (zoom - 1), which has no value at zoom 1. The stored pan of 0.3
    // and -0.4 must survive as it is.
    EXPECT_EQ(framing.moved(0.5, 0.5), framing);
    EXPECT_EQ(framing.moved(-10, 3), framing);
}

TEST(FramingTest, MovedFollowsThePointerAndStopsAtTheEdge) {
    // At zoom 2 half a frame gives 2 · 0.5 / 1 = 1, exactly the limit, so the further move below
    // changes nothing.
    const Framing moved = Framing(2, 0, 0).moved(0.5, 0);
    EXPECT_EQ(moved, Framing(2, 1, 0));
    EXPECT_EQ(moved.moved(0.1, 0), Framing(2, 1, 0));
    // zoom 3: a move of a tenth of the frame changes the pan by 2 · 0.1 / 2.
    const Framing upward = Framing(3, 0, 0).moved(-0.1, 0.2);
    EXPECT_DOUBLE_EQ(upward.x(), -0.1);
    EXPECT_DOUBLE_EQ(upward.y(), 0.2);
    EXPECT_EQ(upward.zoom(), 3);
}

TEST(FramingTest, MovedClampsADecodedFraming) {
    const auto decoded = Framing::fromJson(QJsonObject{{"zoom", 7}, {"x", 0}, {"y", 0}});
    ASSERT_TRUE(decoded);
    // The step is worked out with the stored zoom of 7, giving 2 · 0.6 / 6 = 0.2, and the zoom is
    // clamped to 3 in the result. Clamping first would give 2 · 0.6 / 2 = 0.6.
    const Framing moved = decoded->moved(0.6, 0);
    EXPECT_EQ(moved.zoom(), 3);
    EXPECT_DOUBLE_EQ(moved.x(), 0.2);
}

TEST(FramingTest, TransformMagnifiesAboutTheCentreAndPans) {
    const Rect frame{0, 0, 1920, 1080};
    // A point goes to centre + zoom · (point - centre) + pan · (zoom - 1) · half the side. Here x
    // = 960 gives 960 + 0 + 1 · 1 · 960 = 1920, while x = 0 gives 960 - 1920 + 960 = 0. A pan of 1
    // therefore holds the low edge in place and -1 the high edge.
    const AffineTransform right = Framing(2, 1, 0).transform(frame);
    EXPECT_EQ(right.apply(Point{0, 540}), (Point{0, 540}));
    EXPECT_EQ(right.apply(Point{960, 540}), (Point{1920, 540}));

    const AffineTransform left = Framing(2, -1, 0).transform(frame);
    EXPECT_EQ(left.apply(Point{1920, 540}), (Point{1920, 540}));

    const AffineTransform bottom = Framing(3, 0, 1).transform(frame);
    EXPECT_EQ(bottom.apply(Point{960, 0}), (Point{960, 0}));
    const AffineTransform top = Framing(3, 0, -1).transform(frame);
    EXPECT_EQ(top.apply(Point{960, 1080}), (Point{960, 1080}));

    const AffineTransform centred = Framing(2.5, 0, 0).transform(frame);
    EXPECT_EQ(centred.apply(Point{960, 540}), (Point{960, 540}));
}

TEST(FramingTest, TransformWorksAboutAnExtentAwayFromTheOrigin) {
    const Rect extent{100, 50, 400, 200};
    const AffineTransform t = Framing(2, 1, 1).transform(extent);
    // The magnified picture's bottom-left corner lies on the extent's bottom-left corner.
    EXPECT_EQ(t.apply(Point{100, 50}), (Point{100, 50}));
    // The extent's centre moves by half of each side, 200 and 100, because zoom - 1 is 1 and both
    // pans are 1.
    EXPECT_EQ(t.apply(Point{300, 150}), (Point{500, 250}));
}

TEST(FramingTest, DefaultEncodesAsThreeNumbers) {
    const QJsonObject json = Framing().toJson();
    EXPECT_EQ(json.size(), 3);
    EXPECT_TRUE(json.value("zoom").isDouble());
    EXPECT_EQ(json.value("zoom").toDouble(), 1);
    EXPECT_EQ(json.value("x").toDouble(), 0);
    EXPECT_EQ(json.value("y").toDouble(), 0);
}

TEST(FramingTest, JsonRoundTripKeepsEveryField) {
    // 0.9 has no exact binary form, so the JSON text must carry enough digits to give the same
    // double back.
    const Framing framing(2.75, -0.125, 0.9);
    const QByteArray bytes = QJsonDocument(framing.toJson()).toJson(QJsonDocument::Compact);
    const auto decoded = Framing::fromJson(QJsonDocument::fromJson(bytes).object());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, framing);
}

TEST(FramingTest, DecodingTakesValuesAsStored) {
    const auto decoded = Framing::fromJson(QJsonObject{{"zoom", 7}, {"x", -2}, {"y", 0.5}});
    ASSERT_TRUE(decoded);
    // Nothing is clamped on decoding: 7 and -2 would not survive the constructor.
    EXPECT_EQ(decoded->zoom(), 7);
    EXPECT_EQ(decoded->x(), -2);
    EXPECT_EQ(decoded->y(), 0.5);
}

TEST(FramingTest, DecodingNeedsAllThreeNumbers) {
    const char* invalid[] = {
        R"({"zoom": 1, "x": 0})",
        R"({"zoom": 1, "y": 0})",
        R"({"x": 0, "y": 0})",
        R"({})",
        R"({"zoom": "2", "x": 0, "y": 0})",
        R"({"zoom": 2, "x": null, "y": 0})",
        R"({"zoom": 2, "x": 0, "y": true})",
        R"({"zoom": 2, "x": [0], "y": 0})",
        R"({"zoom": 2, "x": 0, "y": {}})",
    };
    for (const char* text : invalid) {
        const QJsonObject object = QJsonDocument::fromJson(text).object();
        EXPECT_FALSE(Framing::fromJson(object)) << text;
    }
    EXPECT_TRUE(Framing::fromJson(
        QJsonDocument::fromJson(R"({"zoom": 2, "x": 0, "y": 0, "extra": 1})").object()));
    // A number beyond the range of a double is read as infinite, which no framing can be.
    EXPECT_FALSE(Framing::fromJson(
        QJsonObject{{"zoom", std::numeric_limits<double>::infinity()}, {"x", 0}, {"y", 0}}));
}

// 1920 × 1080: a red band at the left edge, a green stripe at the centre, grey elsewhere.
Image markedFrame() {
    QImage bitmap(1920, 1080, QImage::Format_RGB32);
    bitmap.fill(QColor(128, 128, 128));
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 20; ++x)
            bitmap.setPixelColor(x, y, QColor(255, 0, 0));
        for (int x = 950; x < 970; ++x)
            bitmap.setPixelColor(x, y, QColor(0, 255, 0));
    }
    return Image::fromBitmap(bitmap);
}

TEST(FramingTest, ApplyWithoutMagnificationIsTheVeryPicture) {
    const Image picture = markedFrame();
    EXPECT_TRUE(Framing().apply(picture).isSameAs(picture));
    // At zoom 1 the pan has no room to act, so even pans at their limits return the picture
    // itself.
    EXPECT_TRUE(Framing(1, 1, -1).apply(picture).isSameAs(picture));
}

TEST(FramingTest, ApplyMagnifiesWithinThePicturesOwnRectangle) {
    const Image framed = Framing(2, 1, 0).apply(markedFrame());
    EXPECT_EQ(framed.extent(), (Rect{0, 0, 1920, 1080}));
    const QImage bitmap = RenderContext::renderBitmap(framed, framed.extent());
    // The left edge stays, twice as wide; the centre stripe moves to the right edge.
    EXPECT_EQ(bitmap.pixelColor(2, 540), QColor(255, 0, 0));
    // With this framing x maps to 2x, so red covers 0 to 39 and green starts at 1900. The samples
    // keep at least four pixels away from those borders, where neighbouring colours may mix.
    EXPECT_EQ(bitmap.pixelColor(35, 540), QColor(255, 0, 0));
    EXPECT_EQ(bitmap.pixelColor(45, 540), QColor(128, 128, 128));
    EXPECT_EQ(bitmap.pixelColor(1910, 540), QColor(0, 255, 0));
    EXPECT_EQ(bitmap.pixelColor(1890, 540), QColor(128, 128, 128));
    EXPECT_EQ(bitmap.pixelColor(1919, 0).alpha(), 255);
}

}  // namespace
}  // namespace tavorix
