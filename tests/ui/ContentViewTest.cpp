/*
 * Checks the content view against the model itself, with the cameras, sinks and settings behind it
 * replaced by the rig's fakes. A test first prepares the rig, then calls show(), and from there
 * changes the model or the fake devices and reads the items of the scene. Time moves only as far
 * as a test advances it or records to, so texts and progress can be compared with exact values.
 * Changes that reach the model by way of a device are waited for before the view is read.
 */
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>

#include "ModelScene.h"
#include "fakes/FakeSink.h"
#include "output/PipeWireCamera.h"
#include "output/VirtualCameraOutput.h"

namespace tavorix::testing {

namespace {

class ContentViewTest : public ModelSceneTest {
protected:
    // The camera "Front" at /dev/video0 pulled out and plugged in again, its access refused or
    // not, as the model then lists it.
    void replugFront(bool denied) {
        // The empty list is awaited before the camera returns. Otherwise, with the access
        // unchanged, the wait at the end would be met at once by the old listing.
        rig.unplug("/dev/video0");
        ASSERT_TRUE(rig.waitFor([&] { return model().camera()->cameras().empty(); }));
        fakes::FakeVideoDeviceLayer::Camera camera;
        camera.path = "/dev/video0";
        camera.card = "Front";
        camera.byId = "/dev/v4l/by-id/usb-Front-video-index0";
        camera.modes = {{V4L2_PIX_FMT_MJPEG, 640, 360, {30}}};
        camera.denied = denied;
        rig.devices->plug(camera);
        // Both are awaited, since the record and permission buttons are checked straight after
        // this returns.
        ASSERT_TRUE(rig.waitFor([&] {
            return model().camera()->cameras().size() == 1 &&
                   model().camera()->cameraDenied() == denied;
        }));
    }
};

TEST_F(ContentViewTest, TheBadgeFollowsThePhaseAndMode) {
    rig.addClip("Reggel");
    rig.settings->values["playOnLaunch"] = false;
    // The recorder begins with 180 s, which leaves room to reach 65.7 s after the setting has
    // dropped to 30.
    rig.settings->values["seconds"] = 180.0;
    show();
    struct State {
        const char* name;
        std::function<void()> apply;
        const char* text;
    } const states[] = {
        {"idle, loop", [&] { model().loop()->setMode(SourceMode::loop); }, "Loop"},
        {"idle, live", [&] { model().loop()->setMode(SourceMode::live); }, "Élő"},
        {"countdown", [&] { model().recording()->startRecording(); }, "Felkészülés"},
        // The length set anew while recording: the recorder goes on to the one it began with.
        {"recording",
         [&] {
             // The three seconds run out the countdown, so the recording is under way when the
             // setting changes. The badge cuts the time to whole seconds, 4.9 to 0:04, and shows
             // the new length after it.
             rig.advance(3);
             model().settings()->setSeconds(30);
             recordUntil(4.9);
         },
         "0:04 / 0:30"},
        {"recording past the length", [&] { recordUntil(65.7); }, "1:05 / 0:30"},
        {"saving", [&] { model().recording()->finishRecording(); }, "Mentés…"},
    };
    // The order of the table matters, as each state starts from what the one before it left: the
    // countdown begins from live, and saving ends the recording that has reached 65.7 s.
    for (const State& state : states) {
        state.apply();
        EXPECT_EQ(text("badge").toStdString(), state.text) << state.name;
    }
}

TEST_F(ContentViewTest, SavingNeedsFiveSecondsAndTheProgressStaysFull) {
    rig.settings->values["seconds"] = 180.0;
    show();
    startRecording();
    // The length set anew while recording: the recorder goes on to the one it began with.
    model().settings()->setSeconds(30);
    recordUntil(4.9);
    EXPECT_FALSE(scene_->item("saveButton")->isEnabled());
    EXPECT_TRUE(scene_->item("discardButton")->isEnabled());
    EXPECT_DOUBLE_EQ(scene_->item("progress")->property("value").toDouble(),
                     model().recording()->elapsed());
    // Exactly five seconds is enough to save.
    recordUntil(5.0);
    EXPECT_TRUE(scene_->item("saveButton")->isEnabled());
    recordUntil(40.0);
    // 40 s have been recorded, but the bar stops at the 30 s now set.
    EXPECT_DOUBLE_EQ(scene_->item("progress")->property("value").toDouble(), 30);
    model().recording()->finishRecording();
    ASSERT_EQ(model().recording()->phase(), Phase::saving());
    EXPECT_FALSE(scene_->item("saveButton")->isEnabled());
    EXPECT_FALSE(scene_->item("discardButton")->isEnabled());
}

TEST_F(ContentViewTest, TheStatusDotAndLineSayWhereThePictureGoes) {
    ClipStore::Recording recording;
    recording.hasBackground = true;
    rig.addClip("Strand", recording);
    rig.settings->values["playOnLaunch"] = false;
    // OBS's loopback device, and a PipeWire camera not yet published.
    rig.loopback = std::make_shared<fakes::FakeSink::State>();
    // Both fakes are given to the rig before show(); the loopback device can be used from the
    // start, while the PipeWire one joins later.
    rig.loopback->device = VirtualCameraOutput::obs;
    rig.pipeWire = std::make_shared<fakes::FakeSink::State>();
    rig.pipeWire->deviceExists = false;
    rig.pipeWire->device = PipeWireCamera::node;
    show();
    rig.advance(1);
    ASSERT_EQ(model().output()->target(), VirtualCameraOutput::obs);
    QQuickItem* dot = scene_->item("statusDot");
    EXPECT_EQ(dot->property("statusText").toString().toStdString(),
              "A meeting appban válaszd ezt: OBS Virtual Camera");
    EXPECT_EQ(dot->property("stateColour").value<QColor>(), QColor::fromRgbF(0.24, 0.88, 0.75));

    // The loopback device is still there, so this also shows that the PipeWire camera is preferred
    // once it exists.
    onEngine([&] { rig.pipeWire->deviceExists = true; });
    ASSERT_TRUE(advanceUntil([&] { return model().output()->target() == PipeWireCamera::node; }));
    EXPECT_TRUE(text("status").startsWith(QString::fromUtf8(
        "A böngészők és a PipeWire-kamerát használó appok már látják: Tavorix.")));

    // Both devices must go, or the output would still have one to turn to.
    onEngine([&] {
        for (const auto& device : {rig.loopback, rig.pipeWire}) {
            device->deviceExists = false;
            device->target.reset();
        }
    });
    ASSERT_TRUE(advanceUntil([&] { return !model().output()->hasTarget(); }));
    // The dot has one colour for each case: this one while broadcasting with no target, the one
    // above with a target, and the one below when paused.
    EXPECT_EQ(dot->property("stateColour").value<QColor>(), QColor::fromRgbF(1, 0.75, 0.35));
    model().output()->toggleBroadcast();
    rig.settle();
    EXPECT_EQ(dot->property("stateColour").value<QColor>(), QColor::fromRgbF(0.58, 0.635, 0.69));
    EXPECT_EQ(text("status").toStdString(), "A virtuális kamera szünetel");

    // The output is still paused here, yet the status now speaks of the clip, whose background was
    // fixed when it was recorded.
    model().loop()->setMode(SourceMode::loop);
    ASSERT_TRUE(model().clips()->selectedHasBackground());
    EXPECT_EQ(text("status").toStdString(), "Ez a klip a felvételkor beállított hátterével megy.");
    EXPECT_FALSE(scene_->item("blurRow")->isVisible());
}

TEST_F(ContentViewTest, TheRecordButtonNeedsACameraAndThePermissionButtonShowsOnlyLive) {
    rig.addClip("Reggel");
    rig.settings->values["playOnLaunch"] = false;
    show();
    QQuickItem* record = scene_->item("recordButton");
    EXPECT_TRUE(record->isEnabled());
    // The camera is listed again but refuses access, so being listed is not enough to allow
    // recording.
    replugFront(true);
    EXPECT_FALSE(record->isEnabled());
    EXPECT_TRUE(scene_->item("permissionButton")->isVisible());
    model().loop()->setMode(SourceMode::loop);
    EXPECT_FALSE(scene_->item("permissionButton")->isVisible());
    // Still in loop mode: the record button depends on the camera, not on the mode.
    replugFront(false);
    EXPECT_TRUE(record->isEnabled());
    rig.unplug("/dev/video0");
    ASSERT_TRUE(rig.waitFor([&] { return model().camera()->cameras().empty(); }));
    EXPECT_FALSE(record->isEnabled());
}

TEST_F(ContentViewTest, PreviewFramingOnlyWhileIdleWithAnEditableBackground) {
    const QString still = rig.addStill(Qt::darkCyan);
    show();
    QQuickItem* preview = scene_->item("previewView");
    EXPECT_FALSE(preview->property("draggable").toBool());
    model().backgrounds()->setBackground(still);
    ASSERT_EQ(get("editableBackground").toString(), still);
    EXPECT_TRUE(preview->property("draggable").toBool());
    EXPECT_TRUE(preview->property("zoomable").toBool());
    // A drag at zoom 1 first magnifies to 1.2, then moves.
    QMetaObject::invokeMethod(preview, "dragged", Q_ARG(double, 0.02), Q_ARG(double, 0.0));
    // The x of 0.2 is ten times the 0.02 dragged, so the framing does not hold the drag distance
    // itself.
    EXPECT_DOUBLE_EQ(model().backgrounds()->framing().zoom(), 1.2);
    EXPECT_NEAR(model().backgrounds()->framing().x(), 0.2, 1e-9);
    startRecording();
    EXPECT_FALSE(preview->property("draggable").toBool());
}

TEST_F(ContentViewTest, LaysOutThePreviewTheControlColumnAndTheStrips) {
    show();
    QQuickItem* preview = scene_->item("preview");
    const QPointF origin = preview->mapToScene(QPointF());
    EXPECT_EQ(origin, QPointF(0, 0));
    // 368 × 207 is 16:9. The places below follow from it with margins of 16: the column starts at
    // x 384 and is 620 − 368 − 32 = 220 wide, and the strips start at y 223.
    EXPECT_EQ(preview->size(), QSizeF(368, 207));
    QQuickItem* column = scene_->item("controlColumn");
    EXPECT_EQ(column->mapToScene(QPointF()), QPointF(368 + 16, 16));
    EXPECT_NEAR(column->width(), 620 - 368 - 32, 0.5);
    QQuickItem* strips = scene_->item("stripsRow");
    EXPECT_EQ(strips->mapToScene(QPointF()), QPointF(16, 207 + 16));
    EXPECT_NEAR(scene_->item("backgroundStrip")->width(), 318, 0.5);
}

}  // namespace

}  // namespace tavorix::testing
