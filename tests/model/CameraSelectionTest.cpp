/*
 * These tests follow camera choice through the whole application model, where plugging and
 * unplugging also affects recording, the loop and the error text. A test prepares clips, settings
 * and devices on the rig, starts the model, changes the devices and waits until the camera list
 * has the expected length. Time is moved by hand with rig.advance(), so countdowns and recording
 * lengths are exact.
 */
#include "ModelFixture.h"
#include "capture/CameraCapture.h"

namespace tavorix::testing {
namespace {

class CameraSelectionTest : public ModelTest {
protected:
    // The list's length is the sign that the model has taken in a device change; what follows from
    // it is checked afterwards.
    bool waitForCameras(std::size_t count) {
        return rig.waitFor([&] { return model().camera()->cameras().size() == count; });
    }
};

TEST_F(CameraSelectionTest, StartChoosesTheFirstCameraWithoutStoringIt) {
    startWithCamera();
    ASSERT_EQ(model().camera()->cameras().size(), 1u);
    EXPECT_EQ(model().camera()->cameraID(), rig.cameraID("/dev/video0"));
    // Only a choice made through setCameraID() is stored, as the automatic switch test below
    // shows.
    EXPECT_FALSE(stored(Key::cameraID).isValid());
    EXPECT_TRUE(model().engine().camera().status().running);
}

TEST_F(CameraSelectionTest, UnplugAtSevenSecondsOfRecordingKeepsTheClip) {
    startWithCamera();
    // Seven seconds is enough for the clip to be kept and three, in the next test, is not. The
    // limit lies somewhere between and isn't pinned down here.
    recordFor(7);
    rig.unplug("/dev/video0");
    // Keeping the clip takes further work after the camera is gone, so the list is read only once
    // the model is idle.
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(model().clips()->clips().size(), 1u);
    EXPECT_EQ(model().error(),
              QString::fromUtf8("A kamera lecsatlakozott. Csatlakoztasd újra, vagy válts loopra."));
}

TEST_F(CameraSelectionTest, UnplugAtThreeSecondsOfRecordingDropsIt) {
    startWithCamera();
    recordFor(3);
    rig.unplug("/dev/video0");
    ASSERT_TRUE(waitForCameras(0));
    EXPECT_EQ(model().recording()->phase(), Phase::idle());
    // Gives a late save the chance to show up before the library is found empty.
    rig.advance(0.5);
    EXPECT_TRUE(model().clips()->clips().empty());
    EXPECT_FALSE(model().engine().camera().status().running);
}

TEST_F(CameraSelectionTest, UnplugDuringTheCountdownCancelsIt) {
    startWithCamera();
    model().recording()->startRecording();
    rig.advance(1);
    rig.unplug("/dev/video0");
    ASSERT_TRUE(waitForCameras(0));
    EXPECT_EQ(model().recording()->phase(), Phase::idle());
    // One second of countdown had passed; three more would carry a countdown that was still alive
    // further on. No writer was made, so recording never began.
    rig.advance(3);
    EXPECT_EQ(model().recording()->phase(), Phase::idle());
    EXPECT_TRUE(rig.writer->made.empty());
}

TEST_F(CameraSelectionTest, UnpluggingTheOnlyCameraKeepsTheMode) {
    rig.addClip("klip");
    startWithCamera();
    // With a clip in the library the model starts in the loop, which needs no camera to go on.
    ASSERT_EQ(model().loop()->mode(), SourceMode::loop);
    rig.unplug("/dev/video0");
    ASSERT_TRUE(waitForCameras(0));
    EXPECT_EQ(model().loop()->mode(), SourceMode::loop);
    EXPECT_EQ(model().error(),
              QString::fromUtf8("A kamera lecsatlakozott. Csatlakoztasd újra, vagy válts loopra."));
}

TEST_F(CameraSelectionTest, AutomaticSwitchKeepsTheStoredChoiceAndReturnsOnReconnect) {
    rig.plug("/dev/video0", "Front");
    rig.plug("/dev/video2", "Side");
    rig.start();
    const QString side = *rig.cameraID("/dev/video2");
    const QString front = *rig.cameraID("/dev/video0");
    model().camera()->setCameraID(side);
    rig.settle();
    EXPECT_EQ(stored(Key::cameraID), side);

    rig.unplug("/dev/video2");
    ASSERT_TRUE(waitForCameras(1));
    EXPECT_EQ(model().camera()->cameraID(), front);
    EXPECT_EQ(stored(Key::cameraID), side);
    // While another camera takes over, the user sees no error.
    EXPECT_TRUE(model().error().isEmpty()) << model().error().toStdString();

    rig.plug("/dev/video2", "Side");
    ASSERT_TRUE(waitForCameras(2));
    // The stored side camera wins over the working front one as soon as it is back, and the engine
    // follows.
    EXPECT_EQ(model().camera()->cameraID(), side);
    EXPECT_EQ(model().engine().camera().status().deviceID, side.toStdString());
}

TEST_F(CameraSelectionTest, LoopWithoutStandbyClosesTheCameraAndRecordingOpensIt) {
    rig.addClip("klip");
    // Set before the start, so the model begins with standby off.
    rig.settings->values[Key::cameraStandby] = false;
    startWithCamera();
    ASSERT_EQ(model().loop()->mode(), SourceMode::loop);
    EXPECT_FALSE(model().engine().camera().status().running);
    model().recording()->startRecording();
    rig.settle();
    EXPECT_TRUE(model().engine().camera().status().running);
    // Discarding returns to the loop without standby, so the camera opened for the recording
    // closes again.
    model().recording()->discardRecording();
    rig.settle();
    EXPECT_FALSE(model().engine().camera().status().running);
}

TEST_F(CameraSelectionTest, RefusedCameraIsLookedAtAgainWhenTheApplicationIsActive) {
    fakes::FakeVideoDeviceLayer::Camera locked;
    locked.path = "/dev/video0";
    locked.byId = "/dev/v4l/by-id/usb-Locked-video-index0";
    locked.modes = {{V4L2_PIX_FMT_MJPEG, 640, 360, {30}}};
    locked.denied = true;
    rig.devices->plug(locked);
    rig.start();
    ASSERT_TRUE(model().camera()->cameraDenied());
    EXPECT_FALSE(model().engine().camera().status().running);
    model().camera()->applicationBecameActive();
    // Looking again changes nothing while the device still refuses.
    EXPECT_TRUE(model().camera()->cameraDenied());
    // The fake device gets its new permission by being taken out and plugged in again with the
    // changed description.
    rig.devices->unplug("/dev/video0");
    locked.denied = false;
    rig.devices->plug(locked);
    // Waiting for the list separates the camera's arrival from the second look, which is what
    // clears the refusal.
    ASSERT_TRUE(rig.waitFor([&] { return !model().camera()->cameras().empty(); }));
    model().camera()->applicationBecameActive();
    EXPECT_FALSE(model().camera()->cameraDenied());
    rig.settle();
    EXPECT_TRUE(model().engine().camera().status().running);
}

}  // namespace
}  // namespace tavorix::testing
