/*
 * Drives an engine with a hand-advanced clock and checks that effects follow the picture source
 * they run on. Camera buffers or a loaded loop go in, ticks pass them through the effect renderer,
 * and results are read from the last frame sent or from the renderer inside syncEffects. A sent
 * effect frame comes from an earlier tick, so what goes out lags its source.
 */
#include <gtest/gtest.h>

#include "capture/CameraCapture.h"
#include "effects/EffectRenderer.h"
#include "fakes/TestPictures.h"
#include "support/EngineHarness.h"

namespace tavorix {
namespace {

using fakes::colourAt;
using fakes::solidBuffer;
using testing::EngineHarness;

const QColor personColour(200, 50, 50);

// The person fills the middle of the frame: mask 256 × 144, person in columns 64…191.
PixelBuffer centreMask() {
    // Scaled by 7.5 to the 1920-wide frame, the person spans x 480 to 1440, so (960, 540) is on
    // the person and (10, 10) beside it.
    return fakes::rectangleMask(256, 144, 64, 0, 192, 144);
}

Image solid(QColor colour) {
    return Image::fromPixelBuffer(solidBuffer(1920, 1080, colour));
}

TEST(EngineEffectsTest, OnceThePersonHasVanishedTheEngineShowsItsOwnEmptyRoom) {
    struct Case {
        const char* name;
        SourceMode mode;
        QColor room;
    };
    const Case cases[] = {
        {"live over a still background: that background", SourceMode::live, QColor(9, 9, 9)},
        {"a loop recorded with a background: the clip's backdrop", SourceMode::loop,
         QColor(0, 255, 0)},
    };
    for (const Case& c : cases) {
        EngineHarness h(centreMask());
        h.engine->setBroadcasting(true);
        if (c.mode == SourceMode::live) {
            h.engine->setBackground(Background::still(solid(c.room)));
            h.cameraDelivers(solidBuffer(1920, 1080, personColour));
        } else {
            h.engine->setMode(SourceMode::loop);
            h.loadLoop(solid(personColour), {.hasBackground = true, .backdrop = solid(c.room)});
        }
        h.engine->setEffects(std::nullopt, std::nullopt, Vanish::wiper, {});
        h.engine->start();
        h.tick();
        h.tick();  // sends the effect frame of the first
        EXPECT_EQ(colourAt(h.lastSent(), 960, 540), personColour) << c.name;
        // Sixteen steps of 0.1 s give the wipe 1.6 s, enough for vanished to end at exactly 1 and
        // for a frame made after that to be sent.
        for (int i = 0; i < 16; ++i) {
            h.clock.advance(0.1);
            h.tick();
        }
        double vanished = 0;
        h.engine->syncEffects([&](const EffectRenderer& e) { vanished = e.vanished(); });
        ASSERT_EQ(vanished, 1) << c.name;
        EXPECT_EQ(colourAt(h.lastSent(), 960, 540), c.room) << c.name;
        EXPECT_EQ(colourAt(h.lastSent(), 10, 10), c.room) << c.name;
    }
}

TEST(EngineEffectsTest, AChangeOfSourceStartsAFreshCloneTrail) {
    EngineHarness h(centreMask());
    h.engine->setEffects(std::nullopt, std::nullopt, std::nullopt, {Look::clones});
    h.engine->start();
    h.tick();  // asks the camera for masks from now on
    h.cameraDelivers(solidBuffer(1920, 1080, personColour));
    auto history = [&] {
        std::size_t n = 0;
        h.engine->syncEffects([&](const EffectRenderer& e) { n = e.clones().history().size(); });
        return n;
    };
    for (int i = 0; i < 4; ++i) {
        h.clock.advance(1.0 / 30);
        h.tick();
    }
    EXPECT_EQ(history(), 4u);
    h.loadLoop();
    h.engine->setMode(SourceMode::loop);  // runs one tick of the loop at once
    h.sync();
    // Only the loop's first frame is left; a trail carried over from the camera would add its four
    // entries to it.
    EXPECT_EQ(history(), 1u);
}

}  // namespace
}  // namespace tavorix
