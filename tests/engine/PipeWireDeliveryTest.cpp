/*
 * Checks that the frames sent to the loopback output also reach a PipeWire camera, and that
 * trouble on the PipeWire side leaves the loopback going. SetUp starts the engine with
 * broadcasting on and one camera frame, which is sent again on every tick. A test then only
 * changes the state of the PipeWire fake or a setting of the engine, calls run() and reads the
 * frames, the counters and the targets told.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "fakes/TestPictures.h"
#include "output/PipeWireCamera.h"
#include "support/EngineHarness.h"

namespace tavorix {
namespace {

// The engine with a PipeWire camera beside its loopback output, both fakes.
class PipeWireDeliveryTest : public ::testing::Test, public testing::EngineHarness {
protected:
    void SetUp() override {
        pipeWire->device = PipeWireCamera::node;
        // Set before start(), so that the first connection is not missed.
        engine->setOnPipeWire(
            [this](const std::optional<VirtualCameraTarget>& target) { told.push_back(target); });
        engine->setBroadcasting(true);
        cameraDelivers(fakes::solidBuffer(1920, 1080, QColor(0, 0, 255)));
        engine->start();
    }
    void run(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            // Ticks before it moves the clock: run(90) ticks from 0 to 89/30 s, just under three
            // seconds.
            tick();
            clock.advance(1.0 / 30);
        }
    }

    std::vector<std::optional<VirtualCameraTarget>> told;  // on the engine queue, read after sync
};

TEST_F(PipeWireDeliveryTest, EachFrameGoesToTheLoopbackAndThePipeWireCameraAlike) {
    pipeWire->deviceExists = true;
    run(3);
    ASSERT_EQ(pipeWire->sent.size(), 3u);
    ASSERT_EQ(sink->sent.size(), 3u);
    // Both outputs get the same buffer with the same time stamp, not a second rendering.
    EXPECT_TRUE(pipeWire->sent[2].pixelBuffer().isSameAs(sink->sent[2].pixelBuffer()));
    EXPECT_EQ(pipeWire->sent[2].presentationTime(), sink->sent[2].presentationTime());
    EXPECT_EQ(told, (std::vector<std::optional<VirtualCameraTarget>>{PipeWireCamera::node}));
    const Engine::Counters counters = engine->counters();
    EXPECT_EQ(counters.pipeWireFrames, 3u);
    EXPECT_EQ(counters.pipeWireDropped, 0u);
}

TEST_F(PipeWireDeliveryTest, FramesFindingNoFreeBufferAreCountedAndTheLoopbackGoesOn) {
    pipeWire->deviceExists = true;
    run(2);
    pipeWire->full = true;
    run(5);
    const Engine::Counters counters = engine->counters();
    EXPECT_EQ(counters.pipeWireFrames, 2u);
    EXPECT_EQ(counters.pipeWireDropped, 5u);
    // Frames the PipeWire camera has no room for are kept apart from the engine's own drops.
    EXPECT_EQ(counters.droppedFrames, 0u);
    EXPECT_EQ(sink->sent.size(), 7u);
}

TEST_F(PipeWireDeliveryTest, WithoutPipeWireNothingIsSentToItAndItIsAskedAgainEveryTwoSeconds) {
    run(90);
    // One attempt on the first tick and one about two seconds later; a third would be due at four
    // seconds, after the run has ended.
    EXPECT_EQ(pipeWire->connects, 2);
    EXPECT_TRUE(pipeWire->sent.empty());
    // Failed attempts are not told here, unlike those of the loopback output, which reports each
    // one.
    EXPECT_TRUE(told.empty());
    const Engine::Counters counters = engine->counters();
    EXPECT_EQ(counters.pipeWireFrames, 0u);
    EXPECT_EQ(counters.pipeWireDropped, 0u);
    EXPECT_EQ(sink->sent.size(), 90u);
}

TEST_F(PipeWireDeliveryTest, ACameraThatGoesAwayIsToldAndAskedForAgain) {
    pipeWire->deviceExists = true;
    run(1);
    pipeWire->deviceExists = false;
    // The lost target is what the engine can notice; deviceExists, cleared above, makes an attempt
    // to reconnect fail.
    pipeWire->target.reset();
    run(1);
    const std::size_t sentWhilePublished = pipeWire->sent.size();
    pipeWire->deviceExists = true;
    // 70 ticks last 2.3 s, enough to get past the two seconds between attempts.
    run(70);
    EXPECT_EQ(told, (std::vector<std::optional<VirtualCameraTarget>>{
                        PipeWireCamera::node, std::nullopt, PipeWireCamera::node}));
    EXPECT_GT(pipeWire->sent.size(), sentWhilePublished);
}

TEST_F(PipeWireDeliveryTest, PublishingOffDisconnectsTheCameraUntilItIsOnAgain) {
    pipeWire->deviceExists = true;
    run(1);
    engine->setPublishesPipeWire(false);
    // Longer than the retry interval, so the unchanged count of connects shows that no attempt is
    // made while publishing is off.
    run(90);
    EXPECT_EQ(pipeWire->disconnects, 1);
    EXPECT_EQ(pipeWire->connects, 1);
    EXPECT_EQ(pipeWire->sent.size(), 1u);
    engine->setPublishesPipeWire(true);
    run(1);
    EXPECT_EQ(pipeWire->connects, 2);
    EXPECT_EQ(told, (std::vector<std::optional<VirtualCameraTarget>>{
                        PipeWireCamera::node, std::nullopt, PipeWireCamera::node}));
    // 1 + 90 + 1: the loopback missed no tick.
    EXPECT_EQ(sink->sent.size(), 92u);
}

TEST_F(PipeWireDeliveryTest, BroadcastingOffUnpublishesTheCameraAndSaysSo) {
    pipeWire->deviceExists = true;
    run(1);
    engine->setBroadcasting(false);
    run(1);
    EXPECT_EQ(pipeWire->disconnects, 1);
    EXPECT_EQ(told, (std::vector<std::optional<VirtualCameraTarget>>{PipeWireCamera::node,
                                                                     std::nullopt}));
}

}  // namespace
}  // namespace tavorix
