#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "base/Mutex.h"
#include "capture/CameraCapture.h"
#include "fakes/TestPictures.h"
#include "support/EngineHarness.h"

namespace tavorix {
namespace {

using fakes::colourAt;
using fakes::solidBuffer;
using testing::EngineHarness;

// A cartoon kernel that holds the effect stage while its gate is shut, and paints the n-th
// frame it is called for in red level 10 × n, so a test can tell the frames apart.
class GatedCartoon {
public:
    static QColor colourOf(int n) { return QColor(10 * n, 0, 0); }

    EffectRenderer::Parts parts() {
        EffectRenderer::Parts parts;
        parts.shader = [state = state_](
                           Shader shader, const Rect& extent,
                           const std::vector<ShaderArgument>&) -> std::optional<Image> {
            if (shader != Shader::cartoon)
                return std::nullopt;
            int n = 0;
            {
                MutexLock lock(state->mutex);
                n = ++state->entered;
                state->inside = true;
                state->changed.notifyAll();
                while (!state->open)
                    state->changed.wait(state->mutex);
                state->inside = false;
                state->changed.notifyAll();
            }
            return Image::fromPixelBuffer(solidBuffer(1920, 1080, colourOf(n))).cropped(extent);
        };
        return parts;
    }

    void shut() { setOpen(false); }
    void open() { setOpen(true); }
    // Waits until the n-th frame is in the kernel.
    void waitForEntered(int n) {
        MutexLock lock(state_->mutex);
        while (state_->entered < n)
            state_->changed.wait(state_->mutex);
    }
    int entered() const {
        MutexLock lock(state_->mutex);
        return state_->entered;
    }
    bool inside() const {
        MutexLock lock(state_->mutex);
        return state_->inside;
    }

private:
    struct State {
        Mutex mutex;
        ConditionVariable changed;
        bool open TAVORIX_GUARDED_BY(mutex) = true;
        bool inside TAVORIX_GUARDED_BY(mutex) = false;
        int entered TAVORIX_GUARDED_BY(mutex) = 0;
    };

    void setOpen(bool open) {
        MutexLock lock(state_->mutex);
        state_->open = open;
        state_->changed.notifyAll();
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The engine with the gated cartoon, a person in the middle of every camera frame, broadcasting.
struct StageRig {
    GatedCartoon cartoon;
    EngineHarness h{fakes::rectangleMask(256, 144, 64, 0, 192, 144), cartoon.parts()};

    StageRig() {
        h.engine->setBroadcasting(true);
        h.engine->setEffects(std::nullopt, std::nullopt, std::nullopt, {Look::cartoon});
        h.engine->start();
        h.tick();  // asks the camera for masks from now on
        h.cameraDelivers(solidBuffer(1920, 1080, QColor(200, 50, 50)));
    }
};

TEST(EffectStageTest, ALateEffectFrameMakesTheTickResendTheLastOneAndCountsOnce) {
    StageRig rig;
    EngineHarness& h = rig.h;
    h.tick();  // frame 1 is handed over and finishes
    rig.cartoon.shut();
    h.fire();  // sends frame 1, hands frame 2 over
    rig.cartoon.waitForEntered(2);
    ASSERT_EQ(h.sink->sent.size(), 1u);
    EXPECT_EQ(colourAt(h.lastSent(), 960, 540), GatedCartoon::colourOf(1));

    // Frame 2 is held in the stage: the tick does not wait for it and sends frame 1 again.
    h.fire();
    ASSERT_EQ(h.sink->sent.size(), 2u);
    EXPECT_TRUE(h.sink->sent[1].pixelBuffer().isSameAs(h.sink->sent[0].pixelBuffer()));
    EXPECT_EQ(h.engine->counters().skippedTicks, 1u);

    // Once free, the stage finishes frame 2 and the one waiting; the tick sends the newest.
    rig.cartoon.open();
    h.engine->syncEffects([](const EffectRenderer&) {});
    h.fire();
    EXPECT_EQ(colourAt(h.lastSent(), 960, 540), GatedCartoon::colourOf(3));
    EXPECT_EQ(h.engine->counters().skippedTicks, 1u);  // frame 3 was ready for its tick
}

TEST(EffectStageTest, OnlyOneFrameIsInFlightAndANewerOneReplacesTheWaitingOne) {
    StageRig rig;
    EngineHarness& h = rig.h;
    rig.cartoon.shut();
    h.fire();
    rig.cartoon.waitForEntered(1);
    for (int i = 0; i < 4; ++i)
        h.fire();
    EXPECT_EQ(rig.cartoon.entered(), 1);
    rig.cartoon.open();
    h.engine->syncEffects([](const EffectRenderer&) {});
    // The one held and the newest of the four handed over meanwhile.
    EXPECT_EQ(rig.cartoon.entered(), 2);
    h.fire();
    EXPECT_EQ(colourAt(h.lastSent(), 960, 540), GatedCartoon::colourOf(2));
}

TEST(EffectStageTest, ShutdownWaitsForTheFrameInFlightAndNoneStartsAfter) {
    StageRig rig;
    EngineHarness& h = rig.h;
    rig.cartoon.shut();
    h.fire();
    rig.cartoon.waitForEntered(1);
    h.fire();  // another frame waits behind the one held
    std::thread opener([&] { rig.cartoon.open(); });
    h.engine->shutdown();
    EXPECT_FALSE(rig.cartoon.inside());
    const int entered = rig.cartoon.entered();
    opener.join();
    h.engine->syncEffects([](const EffectRenderer&) {});
    EXPECT_EQ(rig.cartoon.entered(), entered);
}

}  // namespace
}  // namespace tavorix
