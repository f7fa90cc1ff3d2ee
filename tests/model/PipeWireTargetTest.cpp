/*
 * Checks which virtual camera the model names as its target when a loopback device and a PipeWire
 * camera may both exist. Two fake sinks stand in for the devices; a test sets what exists, starts
 * the model, and steps time so that the engine connects or notices a loss. The expected order is
 * our own loopback, then the PipeWire camera, then OBS's loopback. Further tests cover the camera
 * coming back, its setting across a restart, and the broadcast being turned off.
 */
#include "ModelFixture.h"
#include "output/PipeWireCamera.h"
#include "output/VirtualCameraOutput.h"

namespace tavorix {

// Makes GoogleTest print a target by its uid. It has to be in this namespace, where the lookup for
// the type finds it.
inline void PrintTo(const VirtualCameraTarget& target, std::ostream* out) {
    *out << target.uid;
}

}  // namespace tavorix

namespace tavorix::testing {
namespace {

using fakes::FakeSink;

enum class Loopback { own, obs, absent };
// goingAway starts out published like present; the test then takes it away with pipeWireGoes().
enum class PipeWire { present, absent, goingAway };

// One combination of devices and what the model must show for it. An empty target means that no
// camera is found.
struct TargetCase {
    const char* name;
    Loopback loopback;
    PipeWire pipeWire;
    std::optional<VirtualCameraTarget> target;
    bool missing;
};

// The devices the engine feeds, as fakes: a loopback output that finds our own device, OBS's
// or none, and a PipeWire camera that is published, never is, or goes once it was.
class PipeWireTargetTest : public ModelTest {
protected:
    // Both sinks are set up before startWithCamera(), so the first connection attempts already see
    // the devices this case asks for.
    void startWith(Loopback loopback, PipeWire pipeWire) {
        rig.loopback = std::make_shared<FakeSink::State>();
        rig.loopback->deviceExists = loopback != Loopback::absent;
        rig.loopback->device =
            loopback == Loopback::obs ? VirtualCameraOutput::obs : VirtualCameraOutput::own;
        rig.pipeWire = std::make_shared<FakeSink::State>();
        rig.pipeWire->deviceExists = pipeWire != PipeWire::absent;
        rig.pipeWire->device = PipeWireCamera::node;
        startWithCamera();
        // Past the grace after start, and a connection attempt of each output after it.
        rig.advance(6);
    }
    // Makes a published camera vanish: the device is gone for later attempts and the current
    // connection is dropped. The second that follows lets the model notice.
    void pipeWireGoes() {
        rig.pipeWire->deviceExists = false;
        rig.pipeWire->target.reset();
        rig.advance(1);
    }
};

class TargetTableTest : public PipeWireTargetTest,
                        public ::testing::WithParamInterface<TargetCase> {};

TEST_P(TargetTableTest, ShowsOurLoopbackThenThePipeWireCameraThenObs) {
    const TargetCase c = GetParam();
    startWith(c.loopback, c.pipeWire);
    // Confirms that the camera was published first; otherwise the case would only repeat the
    // absent one.
    if (c.pipeWire == PipeWire::goingAway) {
        ASSERT_TRUE(model().output()->pipeWirePublished());
        pipeWireGoes();
    }
    EXPECT_EQ(model().output()->target(), c.target);
    EXPECT_EQ(model().output()->outputMissing(), c.missing);
    // Being published does not depend on being the target: in OwnWithPipeWire the loopback is
    // shown while the camera is published too.
    EXPECT_EQ(model().output()->pipeWirePublished(), c.pipeWire == PipeWire::present);
    EXPECT_EQ(model().output()->showSetup(), c.missing);
}

// Every loopback state is paired with every PipeWire state. OBS's device is the target only where
// PipeWire is absent or has gone, and only the two cases left with no device at all count as
// missing.
INSTANTIATE_TEST_SUITE_P(
    Table, TargetTableTest,
    ::testing::Values(TargetCase{"OwnWithPipeWire", Loopback::own, PipeWire::present,
                                 VirtualCameraOutput::own, false},
                      TargetCase{"OwnWithoutPipeWire", Loopback::own, PipeWire::absent,
                                 VirtualCameraOutput::own, false},
                      TargetCase{"OwnAsPipeWireGoes", Loopback::own, PipeWire::goingAway,
                                 VirtualCameraOutput::own, false},
                      TargetCase{"ObsWithPipeWire", Loopback::obs, PipeWire::present,
                                 PipeWireCamera::node, false},
                      TargetCase{"ObsWithoutPipeWire", Loopback::obs, PipeWire::absent,
                                 VirtualCameraOutput::obs, false},
                      TargetCase{"ObsAsPipeWireGoes", Loopback::obs, PipeWire::goingAway,
                                 VirtualCameraOutput::obs, false},
                      TargetCase{"NoLoopbackWithPipeWire", Loopback::absent, PipeWire::present,
                                 PipeWireCamera::node, false},
                      TargetCase{"NoLoopbackWithoutPipeWire", Loopback::absent, PipeWire::absent,
                                 std::nullopt, true},
                      TargetCase{"NoLoopbackAsPipeWireGoes", Loopback::absent, PipeWire::goingAway,
                                 std::nullopt, true}),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

TEST_F(PipeWireTargetTest, ThePipeWireCameraComesBackAsTheTargetWhenItIsPublishedAgain) {
    startWith(Loopback::obs, PipeWire::goingAway);
    pipeWireGoes();
    ASSERT_EQ(model().output()->target(), VirtualCameraOutput::obs);
    // The engine asks the camera to publish again every two seconds while it is not.
    rig.pipeWire->deviceExists = true;
    // Longer than the two seconds between attempts, so at least one falls within it.
    rig.advance(2.5);
    EXPECT_EQ(model().output()->target(), PipeWireCamera::node);
    EXPECT_TRUE(model().output()->pipeWirePublished());
}

TEST_F(PipeWireTargetTest, TurningThePipeWireCameraOffUnpublishesItAndIsRemembered) {
    startWith(Loopback::absent, PipeWire::present);
    ASSERT_EQ(model().output()->target(), PipeWireCamera::node);
    model().settings()->setPipeWireCamera(false);
    rig.advance(1);
    EXPECT_FALSE(model().output()->pipeWirePublished());
    EXPECT_EQ(model().output()->target(), std::nullopt);
    // Broadcasting is still on, so having no target counts as missing here, unlike when the
    // broadcast itself is turned off.
    EXPECT_TRUE(model().output()->outputMissing());
    EXPECT_EQ(rig.pipeWire->disconnects, 1);
    EXPECT_EQ(stored(Key::pipeWireCamera), QVariant(false));

    rig.stop();
    // Taken between stop and start: an equal count afterwards shows that the restarted engine
    // never tried to connect, not merely that it failed.
    const int connects = rig.pipeWire->connects;
    rig.start();
    rig.advance(5);
    EXPECT_FALSE(model().settings()->pipeWireCamera());
    EXPECT_EQ(rig.pipeWire->connects, connects);

    // Turning the setting on again takes effect in the running model, without another restart.
    model().settings()->setPipeWireCamera(true);
    rig.advance(1);
    EXPECT_EQ(model().output()->target(), PipeWireCamera::node);
    EXPECT_FALSE(model().output()->outputMissing());
}

TEST_F(PipeWireTargetTest, TurningTheBroadcastOffUnpublishesThePipeWireCamera) {
    startWith(Loopback::absent, PipeWire::present);
    model().output()->toggleBroadcast();
    rig.advance(1);
    EXPECT_FALSE(model().output()->pipeWirePublished());
    EXPECT_FALSE(model().output()->outputMissing());
    EXPECT_EQ(rig.pipeWire->disconnects, 1);
}

}  // namespace
}  // namespace tavorix::testing
