/*
 * Tests the live preview from the arithmetic of its gestures up to the drawn picture.
 * PreviewGestures turns mouse and wheel input into steps, and FramingGestures applies such steps
 * to a framing. PreviewFeed takes frames through a callback, keeps the newest and announces it
 * through the event loop; PreviewView draws that frame and tells the feed the size it wants. The
 * view tests use a real window and compare colours in a grabbed picture, with some tolerance.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "UiApplication.h"
#include "fakes/TestPictures.h"
#include "ui/FramingGestures.h"
#include "ui/PreviewFeed.h"
#include "ui/PreviewGestures.h"
#include "ui/PreviewView.h"

namespace tavorix::testing {

namespace {

// Every sample carries the same time, so the tests tell frames apart by their pixels or the feed's
// serial, never by time. The result of make is used unchecked, so the pixels must be ones it
// accepts.
SampleBuffer sampleOf(const PixelBuffer& pixels) {
    return *SampleBuffer::make(pixels, MediaTime::make(1, 30));
}

// A mouse movement in view units and the step it should give, as a fraction of the view's width
// and height.
struct DragCase {
    const char* name;
    QPointF movement;
    bool mirrored;
    QPointF step;
};

// Across, 184 / 368 gives 0.5, and mirroring flips the sign: 92 / 368 becomes −0.25. Down the
// screen is positive for the mouse but negative for the step, so −207 / 207 gives +1.
TEST(PreviewGestures, DragsBecomeFractionsOfTheViewUpwardPositive) {
    const QSizeF view(368, 207);
    const DragCase cases[] = {
        {"half the width to the right", {184, 0}, false, {0.5, 0}},
        {"to the right while mirrored", {92, 0}, true, {-0.25, 0}},
        {"up over the full height", {0, -207}, false, {0, 1}},
        {"down and left", {-36.8, 20.7}, false, {-0.1, -0.1}},
    };
    for (const auto& c : cases) {
        const QPointF step = PreviewGestures::dragStep(c.movement, view, c.mirrored);
        EXPECT_NEAR(step.x(), c.step.x(), 1e-9) << c.name;
        EXPECT_NEAR(step.y(), c.step.y(), 1e-9) << c.name;
    }
    // A view without size gives no movement instead of a division by zero.
    EXPECT_EQ(PreviewGestures::dragStep({10, 10}, QSizeF(0, 0), false), QPointF());
}

TEST(PreviewGestures, WheelNotchesAndTouchpadScrollsBecomeZoomSteps) {
    // One notch is an angle of 120 and gives 0.05; two notches back give −0.1.
    EXPECT_DOUBLE_EQ(PreviewGestures::wheelStep({}, {0, 120}), 0.05);
    EXPECT_DOUBLE_EQ(PreviewGestures::wheelStep({}, {0, -240}), -0.1);
    // When pixels are given they win over the angle: 25 pixels make 0.1, while an angle of 200
    // would have made about 0.083.
    EXPECT_DOUBLE_EQ(PreviewGestures::wheelStep({0, 25}, {0, 200}), 0.1);
}

TEST(FramingGestures, ADragAtZoomOneFirstMagnifiesTo1Point2ThenMoves) {
    const Framing moved = FramingGestures::dragged(Framing(), 0.02, 0);
    EXPECT_DOUBLE_EQ(moved.zoom(), 1.2);
    EXPECT_NEAR(moved.x(), 0.2, 1e-9);  // 2 / (1.2 − 1) × 0.02
    // Already magnified, the framing keeps its zoom, and the same formula gives 2 / (2 − 1) × 0.1
    // = 0.2.
    const Framing zoomed = FramingGestures::dragged(Framing(2, 0.5, 0), 0, 0.1);
    EXPECT_DOUBLE_EQ(zoomed.zoom(), 2);
    EXPECT_NEAR(zoomed.y(), 0.2, 1e-9);
}

TEST(FramingGestures, ZoomStepsAreClampedAndKeepThePan) {
    // 2.98 + 0.05 would be 3.03 and 1.02 − 0.05 would be 0.97; the zoom stops at 3 and at 1.
    EXPECT_DOUBLE_EQ(FramingGestures::zoomed(Framing(2.98, 0.3, -0.4), 0.05).zoom(), 3);
    EXPECT_DOUBLE_EQ(FramingGestures::zoomed(Framing(1.02, 0.3, -0.4), -0.05).zoom(), 1);
    EXPECT_DOUBLE_EQ(FramingGestures::zoomed(Framing(1.5, 0.3, -0.4), 0.1).x(), 0.3);
}

TEST(PreviewFeed, KeepsOnlyTheNewestFrameAndPostsOneNoticeUntilItIsDelivered) {
    ensureUiApplication();
    PreviewFeed feed;
    QSignalSpy arrivals(&feed, &PreviewFeed::frameArrived);
    const auto callback = feed.callback();
    const PixelBuffer first = fakes::solidBuffer(8, 8, Qt::red);
    const PixelBuffer second = fakes::solidBuffer(8, 8, Qt::blue);
    callback(sampleOf(first));
    callback(sampleOf(second));
    // The newest frame can be read at once, before any event is processed. The serial counts both
    // frames although the first was replaced unseen.
    EXPECT_TRUE(feed.latest().pixels.isSameAs(second));
    EXPECT_EQ(feed.latest().serial, 2u);
    QCoreApplication::processEvents();
    EXPECT_EQ(arrivals.count(), 1);
    // With the first notice delivered, the next frame may post a new one; otherwise the view would
    // never hear of later frames.
    callback(sampleOf(first));
    QCoreApplication::processEvents();
    EXPECT_EQ(arrivals.count(), 2);
}

// The engine may hold the callback longer than the feed lives, so the callback must not reach into
// a destroyed feed. The first frame's notice is also still undelivered when the feed goes. Getting
// to the end without a crash is the whole check.
TEST(PreviewFeed, ACallbackThatOutlivesItsFeedStillTakesFrames) {
    ensureUiApplication();
    Engine::PreviewCallback callback;
    {
        PreviewFeed feed;
        callback = feed.callback();
        callback(sampleOf(fakes::solidBuffer(4, 4, Qt::red)));
    }
    callback(sampleOf(fakes::solidBuffer(4, 4, Qt::red)));
    QCoreApplication::processEvents();
    SUCCEED();
}

class PreviewViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureUiApplication();
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(368, 207);
        view_ = new PreviewView(window_->contentItem());
        view_->setSize(QSizeF(368, 207));
        view_->setFeed(&feed_);
        window_->show();
    }

    QImage shown() { return window_->grabWindow(); }

    // Declared before the window so that it is destroyed after it: the view inside the window
    // holds a pointer to this feed.
    PreviewFeed feed_;
    std::unique_ptr<QQuickWindow> window_;
    // Not owned here; it is created as a child of the window's content item.
    PreviewView* view_ = nullptr;
};

TEST_F(PreviewViewTest, ShowsTheNewestFrameFillingTheViewAndMirrorsIt) {
    // 1920 × 1080 has the view's proportions, so the halves stay halves.
    feed_.callback()(sampleOf(fakes::halves(1920, 1080, Qt::red, Qt::blue)));
    QImage picture = shown();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(fakes::near(fakes::colourAt(picture, 40, 100), Qt::red, 8));
    EXPECT_TRUE(fakes::near(fakes::colourAt(picture, 330, 100), Qt::blue, 8));
    // Counts the frames taken over for drawing, not the times the window is drawn, as the second
    // grab below shows.
    EXPECT_EQ(view_->framesShown(), 1);

    view_->setMirrored(true);
    picture = shown();
    EXPECT_TRUE(fakes::near(fakes::colourAt(picture, 40, 100), Qt::blue, 8));
    EXPECT_TRUE(fakes::near(fakes::colourAt(picture, 330, 100), Qt::red, 8));
    EXPECT_EQ(view_->framesShown(), 1);  // mirroring uploads nothing new
}

TEST_F(PreviewViewTest, CropsAWiderFrameToFillTheView) {
    // A 4:1 frame: red, green, green, blue quarters; the 16:9 view shows the middle.
    QImage bands(400, 100, QImage::Format_ARGB32_Premultiplied);
    // Green everywhere, then the outer quarters are painted over from both edges inwards: x = 0
    // also sets column 399.
    bands.fill(Qt::green);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            bands.setPixelColor(x, y, Qt::red);
            bands.setPixelColor(399 - x, y, Qt::blue);
        }
    }
    feed_.callback()(sampleOf(fakes::bufferOf(bands)));
    const QImage picture = shown();
    // Filling the height of 207 scales the frame by 2.07 to a width of 828, so 230 are cut off on
    // either side. Column 2 of the view then shows column 112 of the frame, just inside the green,
    // and 365 shows about 287.
    EXPECT_TRUE(fakes::near(fakes::colourAt(picture, 2, 100), Qt::green, 8));
    EXPECT_TRUE(fakes::near(fakes::colourAt(picture, 365, 100), Qt::green, 8));
}

// Frames are best made at the size the view takes on the screen: its size in device pixels,
// which the feed hands on to the engine. (Also run with the interface scaled by 1.5.)
TEST_F(PreviewViewTest, AsksForFramesAtItsSizeInDevicePixels) {
    const double ratio = window_->effectiveDevicePixelRatio();
    EXPECT_DOUBLE_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    EXPECT_EQ(feed_.pixelSize(), QSize(qRound(368 * ratio), qRound(207 * ratio)));
    QSignalSpy told(&feed_, &PreviewFeed::pixelSizeChanged);
    view_->setSize(QSizeF(200, 120));
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told.at(0).at(0).toSize(), QSize(qRound(200 * ratio), qRound(120 * ratio)));
    // Setting the same size again must not send another notice.
    view_->setSize(QSizeF(200, 120));
    EXPECT_EQ(told.count(), 1);
    // Frames nobody sees are left as they are.
    window_->hide();
    EXPECT_EQ(feed_.pixelSize(), QSize());
    window_->show();
    // The window is visible again, so here the view's own visibility alone clears the size.
    view_->setVisible(false);
    EXPECT_EQ(feed_.pixelSize(), QSize());
    view_->setVisible(true);
    EXPECT_EQ(feed_.pixelSize(), QSize(qRound(200 * ratio), qRound(120 * ratio)));

    // A frame of that very size is shown as it is, filling the view.
    view_->setSize(QSizeF(368, 207));
    const QSize pixels = feed_.pixelSize();
    feed_.callback()(sampleOf(fakes::halves(pixels.width(), pixels.height(), Qt::red, Qt::blue)));
    const QImage picture = shown();
    // Sampled two pixels from the edges, so even a narrow border left around the frame would be
    // noticed.
    EXPECT_TRUE(fakes::near(fakes::colourAt(picture, 2, picture.height() / 2), Qt::red, 8));
    EXPECT_TRUE(fakes::near(fakes::colourAt(picture, picture.width() - 3, picture.height() / 2),
                            Qt::blue, 8));
}

TEST_F(PreviewViewTest, DragsReportStepsOnlyWhileDraggable) {
    QSignalSpy drags(view_, &PreviewView::dragged);
    QTest::mousePress(window_.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(window_.get(), QPoint(284, 100));
    QTest::mouseRelease(window_.get(), Qt::LeftButton, {}, QPoint(284, 100));
    EXPECT_EQ(drags.count(), 0);
    // While not draggable the view accepts no buttons, so presses are left to whatever lies around
    // it.
    EXPECT_EQ(view_->acceptedMouseButtons(), Qt::NoButton);

    view_->setDraggable(true);
    EXPECT_EQ(view_->cursor().shape(), Qt::OpenHandCursor);
    QTest::mousePress(window_.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(window_.get(), QPoint(284, 100));
    QTest::mouseRelease(window_.get(), Qt::LeftButton, {}, QPoint(284, 100));
    ASSERT_GE(drags.count(), 1);
    // A drag may arrive as several steps, so their sum is what counts: 184 of 368 is 0.5.
    double mx = 0;
    for (const auto& step : drags)
        mx += step.at(0).toDouble();
    EXPECT_NEAR(mx, 0.5, 1e-9);
}

TEST_F(PreviewViewTest, WheelZoomsOnlyWhileZoomable) {
    QSignalSpy zooms(view_, &PreviewView::zoomed);
    const auto wheel = [&](QPoint pixels, QPoint angle) {
        QWheelEvent event(QPointF(100, 100), QPointF(100, 100), pixels, angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // sendEvent delivers at once, so the signals can be counted right after the call.
        QCoreApplication::sendEvent(window_.get(), &event);
    };
    wheel({}, {0, 120});
    EXPECT_EQ(zooms.count(), 0);
    view_->setZoomable(true);
    wheel({}, {0, 120});
    // Pixels again go before the angle: 25 give 0.1, where an angle of 100 alone would give about
    // 0.042.
    wheel({0, 25}, {0, 100});
    ASSERT_EQ(zooms.count(), 2);
    EXPECT_DOUBLE_EQ(zooms.at(0).at(0).toDouble(), 0.05);
    EXPECT_DOUBLE_EQ(zooms.at(1).at(0).toDouble(), 0.1);
}

}  // namespace

}  // namespace tavorix::testing
