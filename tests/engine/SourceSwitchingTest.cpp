#include <gtest/gtest.h>

#include "capture/BackgroundCompositor.h"
#include "capture/CameraCapture.h"
#include "effects/EffectRenderer.h"
#include "fakes/TestPictures.h"
#include "imaging/exec/RenderContext.h"
#include "support/EngineHarness.h"

namespace tavorix {
namespace {

using fakes::colourAt;
using fakes::rectangleMask;
using fakes::solidBuffer;
using testing::EngineHarness;

// The person fills the middle of the frame: mask 256 × 144, person in columns 64…191.
PixelBuffer centreMask() {
    return rectangleMask(256, 144, 64, 0, 192, 144);
}

// A clip picture: red in the top half, blue in the bottom half.
Image twoBandClip() {
    PixelBuffer buffer = solidBuffer(1920, 1080, QColor(0, 0, 255));
    for (int y = 0; y < 540; ++y) {
        for (int x = 0; x < 1920; ++x) {
            buffer.row(y)[4 * x] = 0;
            buffer.row(y)[4 * x + 2] = 255;
        }
    }
    return Image::fromPixelBuffer(buffer);
}

const Image greenBackdrop() {
    return Image::fromPixelBuffer(solidBuffer(1920, 1080, QColor(0, 255, 0)));
}

struct ZoomCase {
    double clipZoom;
    double zoom;
    bool backdrop;
    bool segmented;  // the clip is cut out and placed over the backdrop
    bool magnified;  // the clip is enlarged
};

class LoopZoomTest : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(LoopZoomTest, ClipRecordedWithBackgroundIsShownAsRecordedUntilZoomedFurther) {
    const ZoomCase c = GetParam();
    EngineHarness h(centreMask());
    h.engine->setBroadcasting(true);
    h.engine->setMode(SourceMode::loop);
    h.engine->setZoom(c.zoom);
    h.loadLoop(twoBandClip(),
               {.hasBackground = true,
                .backdrop = c.backdrop ? std::optional(greenBackdrop()) : std::nullopt,
                .zoom = c.clipZoom});
    h.engine->start();
    h.tick();
    ASSERT_FALSE(h.sink->sent.empty());
    const PixelBuffer out = h.lastSent();
    EXPECT_EQ(h.engineSegmentations->load() > 0, c.segmented);
    // Outside the person: the backdrop when segmented, the clip's own room otherwise.
    const QColor corner = colourAt(out, 10, 10);
    EXPECT_EQ(corner, c.segmented ? QColor(0, 255, 0, 255) : QColor(255, 0, 0, 255));
    // The band edge sits at row 540 unmagnified; magnified about 62 % of the height (row 410
    // from the top), it moves up to 410 + (540 − 410) × factor.
    const double factor = std::max(1.0, c.zoom / c.clipZoom);
    const int edge = c.magnified ? int(410 + 130 * factor) : 540;
    EXPECT_EQ(colourAt(out, 960, edge - 3).red(), 255);
    EXPECT_EQ(colourAt(out, 960, edge + 3).blue(), 255);
}

INSTANTIATE_TEST_SUITE_P(Factors, LoopZoomTest,
                         ::testing::Values(ZoomCase{1.5, 1.5, true, false, false},
                                           ZoomCase{1.5, 1.2, true, false, false},
                                           ZoomCase{1.5, 2.0, true, true, true},
                                           ZoomCase{1.5, 1.5, false, false, false},
                                           ZoomCase{1.5, 2.0, false, false, true}));

TEST(SourceSwitchingTest, RoomRecordedClipIsSegmentedAndBlurredLikeLive) {
    EngineHarness h(centreMask());
    const PixelBuffer frame = solidBuffer(1920, 1080, QColor(120, 80, 40));
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1920; x += 7)
            frame.row(y)[4 * x + 1] = 250;
    }
    h.engine->setBackground(Background::blurred(0.5));
    h.cameraDelivers(frame);
    const auto live = h.engine->camera().latest();
    ASSERT_TRUE(live);
    ASSERT_TRUE(live->mask);

    h.engine->setBroadcasting(true);
    h.engine->setMode(SourceMode::loop);
    h.loadLoop(Image::fromPixelBuffer(frame));
    h.engine->start();
    h.tick();
    EXPECT_GT(h.engineSegmentations->load(), 0);
    const PixelBuffer out = h.lastSent();
    for (int y : {5, 300, 540, 1000}) {
        for (int x : {5, 500, 960, 1500, 1910}) {
            EXPECT_EQ(colourAt(out, x, y), colourAt(live->pixels, x, y)) << x << "," << y;
        }
    }
}

TEST(SourceSwitchingTest, NoSegmentationWithoutBackgroundOrEffects) {
    EngineHarness h(centreMask());
    h.engine->setMode(SourceMode::loop);
    h.loadLoop();
    h.engine->start();
    for (int i = 0; i < 3; ++i)
        h.tick();
    h.cameraDelivers(solidBuffer(1920, 1080, QColor(3, 2, 1)));
    EXPECT_EQ(h.engineSegmentations->load(), 0);
    EXPECT_EQ(h.cameraSegmentations->load(), 0);
    EXPECT_EQ(h.previews.size(), 3u);
}

TEST(SourceSwitchingTest, EffectMemoryIsResetByZoomAndBackgroundAlwaysAndByClipOnlyWhileLoopShows) {
    EngineHarness h;
    auto resets = [&] {
        std::uint64_t n = 0;
        h.engine->syncEffects([&](const EffectRenderer& e) { n = e.memoryResets(); });
        return n;
    };
    h.cameraDelivers(solidBuffer(1920, 1080, QColor(3, 2, 1)));
    h.engine->start();
    h.tick();  // live becomes visible: one reset
    const auto base = resets();
    h.engine->setZoom(1.3);
    EXPECT_EQ(resets(), base + 1);
    h.engine->setBackground(Background::none());
    EXPECT_EQ(resets(), base + 2);
    h.loadLoop();
    h.engine->setClipBackdrop(greenBackdrop(), true);
    EXPECT_EQ(resets(), base + 2);

    h.engine->setMode(SourceMode::loop);  // loop becomes visible: one reset
    h.sync();
    EXPECT_EQ(resets(), base + 3);
    h.loadLoop();
    EXPECT_EQ(resets(), base + 4);
    h.engine->setClipBackdrop(std::nullopt, false);
    EXPECT_EQ(resets(), base + 5);
    h.engine->setZoom(1.0);
    EXPECT_EQ(resets(), base + 6);
}

TEST(SourceSwitchingTest, LiveToLoopWhileTheClipLoadsFreezesTheLastLiveFrame) {
    EngineHarness h;
    h.engine->setBroadcasting(true);
    h.cameraDelivers(solidBuffer(1920, 1080, QColor(7, 7, 7)));
    h.engine->start();
    h.tick();
    const PixelBuffer live = h.lastSent();
    h.engine->setMode(SourceMode::loop);
    h.sync();
    h.tick();
    h.tick();
    ASSERT_EQ(h.sink->sent.size(), 4u);
    for (const auto& s : h.sink->sent)
        EXPECT_TRUE(s.pixelBuffer().isSameAs(live));
    h.loadLoop();
    h.tick();
    EXPECT_EQ(colourAt(h.lastSent(), 0, 0), QColor(255, 0, 0, 255));
}

TEST(SourceSwitchingTest, UnloadingTheClipInLoopKeepsTheLastFrameOnTheOutput) {
    EngineHarness h;
    h.engine->setBroadcasting(true);
    h.engine->setMode(SourceMode::loop);
    h.loadLoop();
    h.engine->start();
    h.tick();
    const PixelBuffer shown = h.lastSent();
    h.engine->setClip({});
    h.tick();
    EXPECT_TRUE(h.lastSent().isSameAs(shown));
}

TEST(SourceSwitchingTest, BackdropProviderGivesTheClipBackdropWhileARecordedBackgroundLoopShows) {
    EngineHarness h(centreMask());
    h.engine->setBroadcasting(true);
    h.engine->setBackground(
        Background::still(Image::fromPixelBuffer(solidBuffer(1920, 1080, QColor(9, 9, 9)))));
    h.engine->setMode(SourceMode::loop);
    h.loadLoop(twoBandClip(),
               {.hasBackground = true, .backdrop = greenBackdrop(), .replacesBackground = true});
    h.engine->start();
    h.tick();
    // Replaced: the person over the clip backdrop, not over the live background.
    EXPECT_EQ(colourAt(h.lastSent(), 10, 10), QColor(0, 255, 0, 255));
    EXPECT_EQ(colourAt(h.lastSent(), 960, 10), QColor(255, 0, 0, 255));
}

// What is known of the loop's cost when it is asked for.
enum class LoopCost { unknown, warmedUp, shown };

struct SwitchTickCase {
    LoopCost known;
    double untilNext;  // left to the timer's next firing at the switch
    bool atOnce;       // the switch renders before that firing
};

class SwitchTickTest : public ::testing::TestWithParam<SwitchTickCase> {};

TEST_P(SwitchTickTest, ASwitchRendersAtOnceOnlyWhenThatEndsBeforeTheNextFiring) {
    const SwitchTickCase c = GetParam();
    EngineHarness h(centreMask());
    h.engine->setBackground(Background::blurred(0.5));
    // Serving a loop picture and cutting the person out take 6 ms each.
    auto loop = h.loadLoop();
    loop->onImage = [&] { h.clock.advance(0.006); };
    h.engineSegmentation->onCall = [&] { h.clock.advance(0.006); };
    std::vector<SourceMode> switched;
    h.engine->setOnSwitched([&](SourceMode m, long) { switched.push_back(m); });
    h.engine->start();
    h.cameraDelivers(solidBuffer(1920, 1080, QColor(120, 80, 40)));
    // Room for the warm-up of the loop's path only when it is wanted.
    h.timer->untilNext = c.known == LoopCost::warmedUp ? 0.030 : 0.0;
    h.tick();
    if (c.known == LoopCost::shown) {
        h.engine->setMode(SourceMode::loop);
        h.tick();
        h.engine->setMode(SourceMode::live);
        h.tick();
    }
    // Segmented so far: none, the warm-up, or the two loop ticks.
    const int segmented = c.known == LoopCost::unknown ? 0 : c.known == LoopCost::warmedUp ? 1 : 2;
    ASSERT_EQ(h.engineSegmentations->load(), segmented);

    h.timer->untilNext = c.untilNext;
    const std::size_t before = h.previews.size();
    h.engine->setMode(SourceMode::loop);
    h.sync();
    EXPECT_EQ(h.previews.size() - before, c.atOnce ? 1u : 0u);
    h.tick();
    EXPECT_EQ(switched.back(), SourceMode::loop);
}

// A shown loop tick costs 12 ms, the warm-up 6 (no player); nothing is known before either.
INSTANTIATE_TEST_SUITE_P(Costs, SwitchTickTest,
                         ::testing::Values(SwitchTickCase{LoopCost::unknown, 0.0, true},
                                           SwitchTickCase{LoopCost::warmedUp, 0.004, false},
                                           SwitchTickCase{LoopCost::warmedUp, 0.010, true},
                                           SwitchTickCase{LoopCost::shown, 0.010, false},
                                           SwitchTickCase{LoopCost::shown, 0.020, true}));

TEST(SourceSwitchingTest, ALiveTickWithTimeToSpareWarmsTheLoopsPathUpOnceBeforeItIsShown) {
    EngineHarness h(centreMask());
    h.engine->setBroadcasting(true);
    h.engine->setBackground(Background::blurred(0.5));
    h.engine->start();
    h.cameraDelivers(solidBuffer(1920, 1080, QColor(120, 80, 40)));
    const PixelBuffer live = h.engine->camera().latest()->pixels;
    h.tick();
    EXPECT_EQ(h.engineSegmentations->load(), 0);  // no clip to warm up for

    auto loop = h.loadLoop();
    h.timer->untilNext = 0.005;
    h.tick();
    EXPECT_EQ(h.engineSegmentations->load(), 0);  // no time to spare
    h.timer->untilNext = 0.030;
    h.tick();
    h.tick();
    EXPECT_EQ(h.engineSegmentations->load(), 1);
    EXPECT_TRUE(loop->asked.empty());
    EXPECT_EQ(colourAt(h.lastSent(), 960, 540), colourAt(live, 960, 540));
    EXPECT_EQ(colourAt(h.lastSent(), 10, 10), colourAt(live, 10, 10));
    // Another background costs differently: warmed up afresh.
    h.engine->setBackground(Background::blurred(1.0));
    h.cameraDelivers(solidBuffer(1920, 1080, QColor(120, 80, 40)));
    h.tick();
    EXPECT_EQ(h.engineSegmentations->load(), 2);
}

}  // namespace
}  // namespace tavorix
