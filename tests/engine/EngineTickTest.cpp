/*
 * Drives the engine by hand against a fake clock, timer, camera, clip player and virtual camera,
 * and checks what each tick sends and shows. A test sets the modes, delivers a camera frame or
 * loads a clip, calls start() and then ticks, moving the clock itself wherever time matters.
 * Output frames are read from sink and the view's pictures from previews. The engine works on its
 * own queue, so sync() lets work already handed over finish before results are read or the clock
 * moves on.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "engine/Engine.h"
#include "fakes/TestPictures.h"
#include "support/EngineHarness.h"

namespace tavorix {
namespace {

// GoogleTest builds a new fixture for every test, so each one begins with a fresh engine and
// fakes, and no count carries over.
class EngineTickTest : public ::testing::Test, public testing::EngineHarness {};

// Everything a tick could use is in place: broadcasting, a camera frame and a loaded clip. Only
// start() is missing, so the zeros below show that none of the setters renders or connects by
// itself on an engine that is not running.
TEST_F(EngineTickTest, NothingIsRenderedOrDeliveredBeforeStart) {
    engine->setBroadcasting(true);
    cameraDelivers(fakes::solidBuffer(1920, 1080, QColor(30, 20, 10)));
    engine->setMode(SourceMode::loop);
    loadLoop();
    sync();
    EXPECT_EQ(timer->created, 0);
    EXPECT_TRUE(previews.empty());
    EXPECT_EQ(sink->connects, 0);
    EXPECT_TRUE(sink->sent.empty());
}

TEST_F(EngineTickTest, StartTwiceMakesOneTimerAndShutdownDisconnects) {
    engine->start();
    engine->start();
    engine->setBroadcasting(true);
    // Gives the engine the chance to connect, so that shutdown() has a target to let go of.
    tick();
    EXPECT_EQ(timer->created, 1);
    EXPECT_TRUE(sink->target);
    engine->shutdown();
    EXPECT_FALSE(timer->running);
    EXPECT_FALSE(sink->target);
    EXPECT_EQ(sink->disconnects, 1);
}

TEST_F(EngineTickTest, LastFrameIsSentAgainWhenTheSourceHasNothingNew) {
    engine->setBroadcasting(true);
    engine->setMode(SourceMode::loop);
    auto loop = loadLoop();
    // With keepLast off the player hands out its picture once and then has nothing new. The second
    // and third tick therefore depend on the last frame the engine kept.
    loop->keepLast = false;
    engine->start();
    for (int i = 0; i < 3; ++i) {
        tick();
        clock.advance(1.0 / 30);
    }
    ASSERT_EQ(sink->sent.size(), 3u);
    // The very same buffer is expected, not just equal pixels: a repeat is not rendered again.
    // Only its time stamp moves on, here by 2/30 s from the first frame to the third.
    EXPECT_TRUE(sink->sent[0].pixelBuffer().isSameAs(sink->sent[2].pixelBuffer()));
    EXPECT_LT(sink->sent[0].presentationTime().seconds(),
              sink->sent[2].presentationTime().seconds());
    EXPECT_EQ(previews.size(), 3u);
    EXPECT_EQ(fakes::colourAt(sink->sent[2].pixelBuffer(), 5, 5), QColor(255, 0, 0, 255));
}

TEST_F(EngineTickTest, TheCameraFrameIsSentEveryTickWhileTheCameraSendsNothingNew) {
    // A stalled camera stream: one frame, then nothing for a while.
    engine->setBroadcasting(true);
    cameraDelivers(fakes::solidBuffer(1920, 1080, QColor(0, 0, 255)));
    engine->start();
    // 60 ticks of 1/30 s make a stall of two seconds, and each tick must still send a frame.
    for (int i = 0; i < 60; ++i) {
        tick();
        clock.advance(1.0 / 30);
    }
    ASSERT_EQ(sink->sent.size(), 60u);
    EXPECT_EQ(fakes::colourAt(sink->sent.back().pixelBuffer(), 5, 5), QColor(0, 0, 255, 255));
    EXPECT_LT(sink->sent.front().presentationTime().seconds(),
              sink->sent.back().presentationTime().seconds());
}

TEST_F(EngineTickTest, BroadcastingOffNeverConnectsButThePreviewGetsEveryTick) {
    cameraDelivers(fakes::solidBuffer(1280, 720, QColor(3, 2, 1)));
    engine->start();
    for (int i = 0; i < 4; ++i)
        tick();
    EXPECT_EQ(sink->connects, 0);
    EXPECT_TRUE(sink->sent.empty());
    ASSERT_EQ(previews.size(), 4u);
    // The camera delivered 1280 × 720. The preview has the size of the engine's output frame, as
    // no preview size was set.
    EXPECT_EQ(previews[0].pixelBuffer().width(), 1920);
    EXPECT_EQ(previews[0].pixelBuffer().height(), 1080);
    EXPECT_EQ(previews[0].duration(), MediaTime::make(1, 30));
}

TEST_F(EngineTickTest, ConnectionIsRetriedAfterTwoSecondsAndAtOnceWhenBroadcastingTurnsOn) {
    // Attempts fail until this is turned on again. With the first tick as time 0, the ticks at 1.0
    // and 1.9 s are too early for a retry, and the one at 2.1 s makes it.
    sink->deviceExists = false;
    std::vector<std::optional<VirtualCameraTarget>> reported;
    engine->setOnTarget(
        [&](const std::optional<VirtualCameraTarget>& t) { reported.push_back(t); });
    engine->setBroadcasting(true);
    engine->start();
    tick();
    EXPECT_EQ(sink->connects, 1);
    clock.advance(1.0);
    tick();
    clock.advance(0.9);
    tick();
    EXPECT_EQ(sink->connects, 1);
    clock.advance(0.2);
    tick();
    EXPECT_EQ(sink->connects, 2);
    // Broadcasting is on already, yet setting it again lifts the wait: the next tick tries at once
    // although no time has passed since the last attempt.
    engine->setBroadcasting(true);
    tick();
    EXPECT_EQ(sink->connects, 3);
    sink->deviceExists = true;
    clock.advance(2.5);
    tick();
    // The tick before this one connected, so this one must not connect again.
    tick();
    EXPECT_EQ(sink->connects, 4);
    // Four attempts gave four reports. A failed attempt is reported too, as an empty target, even
    // when the one before it was empty as well.
    ASSERT_EQ(reported.size(), 4u);
    EXPECT_FALSE(reported[2]);
    EXPECT_TRUE(reported[3]);
    engine->setBroadcasting(false);
    sync();
    EXPECT_FALSE(sink->target);
    ASSERT_EQ(reported.size(), 5u);
    EXPECT_FALSE(reported[4]);
}

TEST_F(EngineTickTest, VanishInProgressDropsFramesWithoutMask) {
    engine->setBroadcasting(true);
    engine->setMode(SourceMode::loop);
    auto loop = loadLoop();
    engine->start();
    tick();
    ASSERT_EQ(sink->sent.size(), 1u);
    const PixelBuffer first = sink->sent[0].pixelBuffer();
    // A new green picture is waiting, so a sent frame that still is the first buffer proves that
    // the picture was held back, not that the source had run dry.
    loop->pictures.push_back(
        Image::fromPixelBuffer(fakes::solidBuffer(1920, 1080, QColor(0, 255, 0))));
    engine->setEffects(std::nullopt, std::nullopt, Vanish::melt, {});
    tick();
    tick();
    ASSERT_EQ(sink->sent.size(), 3u);
    EXPECT_TRUE(sink->sent[2].pixelBuffer().isSameAs(first));
}

TEST_F(EngineTickTest, PreviewOfTheCameraWithoutCameraFrameSendsNothingToThePreview) {
    engine->setBroadcasting(true);
    engine->setPreviewsCamera(true);
    engine->setMode(SourceMode::loop);
    loadLoop();
    engine->start();
    tick();
    tick();
    // The missing camera frame silences only the preview. The output goes on with the loop, one
    // frame a tick.
    EXPECT_TRUE(previews.empty());
    EXPECT_EQ(sink->sent.size(), 2u);
    cameraDelivers(fakes::solidBuffer(640, 480, QColor(9, 9, 9)));
    tick();
    ASSERT_EQ(previews.size(), 1u);
    // The camera preview keeps the camera's own size and is not brought to the 1920 × 1080 of the
    // output.
    EXPECT_EQ(previews[0].pixelBuffer().width(), 640);
}

TEST_F(EngineTickTest, ThePreviewIsMadeOnceAFrameAtTheSizeTheViewShowsIt) {
    // One frame, then nothing new, so that the same frame is sent on and on: a green strip at
    // the left edge, red to the middle, blue beyond. A view of other proportions shows the
    // middle of the frame, as it fills itself.
    QImage frame(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::blue);
    QPainter painter(&frame);
    painter.fillRect(0, 0, 960, 1080, Qt::red);
    // Painted after the red, which covers the same columns.
    painter.fillRect(0, 0, 240, 1080, Qt::green);
    // Ended before the image is handed on, so that no painter is still active on it.
    painter.end();
    engine->setMode(SourceMode::loop);
    loadLoop(Image::fromBitmap(frame))->keepLast = false;
    // At 368 wide the scale is 368 / 1920, so green ends at column 46 and red at 184. The square
    // view shows frame columns 420 to 1499: its column 3 lies near frame column 452, already red,
    // and blue begins at column 50.
    const struct {
        Size size;
        int edge, left, right;  // columns: the left edge, well inside red, well inside blue
        QColor atEdge;
    } views[] = {
        {{368, 207}, 3, 100, 348, Qt::green},
        {{552, 311}, 3, 150, 520, Qt::green},
        {{100, 100}, 3, 30, 95, Qt::red},  // the middle 1080 × 1080
    };
    engine->start();
    for (const auto& view : views) {
        SCOPED_TRACE(view.size.width);
        engine->setPreviewSize(view.size);
        // The first tick makes the preview at the new size although the frame is an old one; the
        // second must reuse it.
        tick();
        tick();
        const PixelBuffer shown = previews.back().pixelBuffer();
        ASSERT_EQ(shown.width(), int(view.size.width));
        ASSERT_EQ(shown.height(), int(view.size.height));
        const int middle = shown.height() / 2;
        EXPECT_TRUE(fakes::near(fakes::colourAt(shown, view.edge, middle), view.atEdge, 2));
        EXPECT_TRUE(fakes::near(fakes::colourAt(shown, view.left, middle), Qt::red, 2));
        EXPECT_TRUE(fakes::near(fakes::colourAt(shown, view.right, middle), Qt::blue, 2));
        // The frame sent again keeps the preview made of it.
        EXPECT_TRUE(previews[previews.size() - 2].pixelBuffer().isSameAs(shown));
    }
    // An empty size brings back the preview at full frame size.
    engine->setPreviewSize({});
    tick();
    EXPECT_EQ(previews.back().pixelBuffer().width(), 1920);
}

TEST_F(EngineTickTest, SwitchLineIsReportedOncePerChangeWhenTheNewSourceIsShown) {
    std::vector<std::pair<SourceMode, long>> switched;
    engine->setOnSwitched([&](SourceMode m, long ms) { switched.emplace_back(m, ms); });
    cameraDelivers(fakes::solidBuffer(1920, 1080, QColor(1, 1, 1)));
    engine->start();
    tick();
    EXPECT_TRUE(switched.empty());

    // Loop requested while no clip is loaded: the live picture freezes, no line yet.
    engine->setMode(SourceMode::loop);
    // The request has to be taken in before the clock moves, or the measurement would begin too
    // late.
    sync();
    clock.advance(0.5);
    tick();
    EXPECT_TRUE(switched.empty());
    clock.advance(0.25);
    loadLoop();
    tick();
    ASSERT_EQ(switched.size(), 1u);
    // Counted from the request to the first loop frame: 0.5 + 0.25 s. Both steps are exact in
    // binary, so the milliseconds can be compared for equality.
    EXPECT_EQ(switched[0], std::make_pair(SourceMode::loop, 750L));
    tick();
    EXPECT_EQ(switched.size(), 1u);
}

TEST_F(EngineTickTest, ModeChangeBackBeforeTheFirstFrameRestartsTheMeasurement) {
    std::vector<std::pair<SourceMode, long>> switched;
    engine->setOnSwitched([&](SourceMode m, long ms) { switched.emplace_back(m, ms); });
    engine->setMode(SourceMode::loop);
    loadLoop();
    engine->start();
    tick();
    ASSERT_EQ(switched.size(), 1u);
    // The camera has no frame: live is not shown yet, the loop goes on and no line is written.
    // (The switch's own tick ends before the clock moves on, so that it costs no time.)
    engine->setMode(SourceMode::live);
    sync();
    clock.advance(0.5);
    tick();
    EXPECT_EQ(switched.size(), 1u);
    clock.advance(0.125);
    engine->setMode(SourceMode::loop);
    sync();
    clock.advance(0.25);
    tick();
    ASSERT_EQ(switched.size(), 2u);
    EXPECT_EQ(switched[1].first, SourceMode::loop);
    // The loop is still on show, so the tick that setMode() itself sets off completes the switch
    // with no time gone. Counting from the request for live would give 625, and waiting for the
    // next tick 250.
    EXPECT_EQ(switched[1].second, 0);
}

TEST_F(EngineTickTest, SetModeWithTheCurrentModeKeepsThePendingMeasurement) {
    std::vector<long> ms;
    engine->setOnSwitched([&](SourceMode, long m) { ms.push_back(m); });
    engine->setMode(SourceMode::loop);
    clock.advance(0.375);
    engine->setMode(SourceMode::loop);
    loadLoop();
    engine->start();
    tick();
    ASSERT_EQ(ms.size(), 1u);
    // Counted from the first request, made before start(). Had the second one restarted the
    // measurement, this would be 0.
    EXPECT_EQ(ms[0], 375);
}

TEST_F(EngineTickTest, SetModeOnARunningEngineRendersAtOnce) {
    loadLoop();
    engine->start();
    sync();
    EXPECT_TRUE(previews.empty());
    engine->setMode(SourceMode::loop);
    sync();
    // No tick() was called in this test, so the one preview comes from setMode() alone.
    EXPECT_EQ(previews.size(), 1u);
}

TEST_F(EngineTickTest, BackToLiveKeepsTheLoopPlayingUntilTheCameraHasAFrame) {
    std::vector<SourceMode> switched;
    engine->setOnSwitched([&](SourceMode m, long) { switched.push_back(m); });
    engine->setMode(SourceMode::loop);
    auto loop = loadLoop();
    engine->start();
    tick();
    engine->setMode(SourceMode::live);
    sync();
    // Read after sync(), so that requests made by the switch's own tick are counted already and
    // the growth below comes from the two ticks.
    const auto askedBefore = loop->asked.size();
    tick();
    tick();
    EXPECT_GT(loop->asked.size(), askedBefore);
    EXPECT_EQ(switched, std::vector<SourceMode>{SourceMode::loop});
    cameraDelivers(fakes::solidBuffer(1920, 1080, QColor(0, 255, 0)));
    tick();
    EXPECT_EQ(switched, (std::vector<SourceMode>{SourceMode::loop, SourceMode::live}));
    EXPECT_EQ(fakes::colourAt(previews.back().pixelBuffer(), 0, 0), QColor(0, 255, 0, 255));
}

}  // namespace
}  // namespace tavorix
