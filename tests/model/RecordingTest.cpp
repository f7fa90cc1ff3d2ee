/*
 * Takes recordings through the whole application model on the test rig, from the countdown to the
 * clip in the list. A test starts the camera, moves the rig's time on, finishes or discards the
 * take, and waits for idle before it looks at the clips, because saving is a phase of its own.
 * What a clip remembers, such as its background, blur and framing, is read back from the model's
 * clip list, and failures are read from the model's error text.
 */
#include <QFileInfo>

#include "ModelFixture.h"

namespace tavorix::testing {
namespace {

// Time is sampled between the ticks: 0.75 s still shows 3, 1.75 s shows 2, 2.75 s shows 1, and by
// 3.25 s the recording runs.
TEST_F(ModelTest, CountdownShowsThreeTwoOneThenRecords) {
    startWithCamera();
    std::vector<Phase> phases;
    // Collects the phase at each signal, so the comparison at the end also catches a phase that is
    // announced twice or skipped.
    QObject::connect(model().recording(), &RecordingModel::phaseChanged,
                     [&] { phases.push_back(model().recording()->phase()); });
    model().recording()->startRecording();
    EXPECT_EQ(model().recording()->phase(), Phase::countdown(3));
    rig.advance(0.75);
    EXPECT_EQ(model().recording()->phase(), Phase::countdown(3));
    rig.advance(1);
    EXPECT_EQ(model().recording()->phase(), Phase::countdown(2));
    rig.advance(1);
    EXPECT_EQ(model().recording()->phase(), Phase::countdown(1));
    // No writer may exist during the countdown; one is made when the recording starts.
    EXPECT_TRUE(rig.writer->made.empty());
    rig.advance(0.5);
    EXPECT_EQ(phases, (std::vector<Phase>{Phase::countdown(3), Phase::countdown(2),
                                          Phase::countdown(1), Phase::recording()}));
    EXPECT_EQ(rig.writer->made.size(), 1u);
}

TEST_F(ModelTest, StartRecordingIsRefusedUnlessIdleWithAnAllowedCamera) {
    rig.start();
    model().recording()->startRecording();
    EXPECT_EQ(model().recording()->phase(), Phase::idle()) << "no camera";
    // The rig is stopped before it starts again with a camera, so both refusals fit in one test.
    rig.stop();
    startWithCamera();
    model().recording()->startRecording();
    rig.advance(1);
    // One second in, the second start must leave the running count alone: the phase is 2, where a
    // restart would show 3.
    model().recording()->startRecording();
    EXPECT_EQ(model().recording()->phase(), Phase::countdown(2)) << "a countdown runs";
}

TEST_F(ModelTest, CameraRefusingThisUserSetsCameraDeniedAndRefusesRecording) {
    fakes::FakeVideoDeviceLayer::Camera camera;
    camera.path = "/dev/video0";
    camera.byId = "/dev/v4l/by-id/usb-Locked-video-index0";
    camera.modes = {{V4L2_PIX_FMT_MJPEG, 640, 360, {30}}};
    camera.denied = true;
    rig.devices->plug(camera);
    rig.start();
    // The denied camera is still listed, which makes this a different refusal from the one with no
    // camera at all.
    ASSERT_EQ(model().camera()->cameras().size(), 1u);
    EXPECT_TRUE(model().camera()->cameraDenied());
    model().recording()->startRecording();
    EXPECT_EQ(model().recording()->phase(), Phase::idle());
}

TEST_F(ModelTest, FinishingBeforeFiveSecondsDoesNothingAndFromFiveSavesTheClip) {
    startWithCamera();
    model().loop()->setMode(SourceMode::live);
    // The early finish at 4.75 s is ignored and the same take goes on to 5.0 s, where finishing is
    // accepted and the phase turns to saving.
    recordFor(4.75);
    model().recording()->finishRecording();
    EXPECT_EQ(model().recording()->phase(), Phase::recording());
    recordUntil(5.0);
    model().recording()->finishRecording();
    EXPECT_EQ(model().recording()->phase(), Phase::saving());
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(model().clips()->clips().size(), 1u);
    const Clip& clip = model().clips()->clips().front();
    EXPECT_TRUE(clip.name.startsWith(QString::fromUtf8("Felvétel – "))) << clip.name.toStdString();
    // The length depends on which frames fall inside the take, so anything from 4.7 to 5.3 s
    // passes.
    EXPECT_NEAR(clip.duration, 5.0, 0.3);
    EXPECT_EQ(clip.hasBackground, false);
    EXPECT_FALSE(clip.backgroundImage);
    EXPECT_TRUE(QFileInfo::exists(model().store().videoPath(clip)));
    // In live mode the new clip is selected and loaded at once.
    EXPECT_EQ(model().clips()->selectedClipID(), clip.id);
    EXPECT_EQ(stored(Key::selectedClip), clip.idText());
    EXPECT_TRUE(model().error().isEmpty());
}

TEST_F(ModelTest, RecordingStopsAtTheClipLengthAndIsStored) {
    startWithCamera();
    model().settings()->setSeconds(5);
    startAndCountDown();
    // The step limit of 40 makes a recording that never stops fail at the wait below instead of
    // looping for ever.
    for (int i = 0; i < 40 && model().recording()->phase() == Phase::recording(); ++i)
        rig.advance(fakes::ModelRig::step_s);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(model().clips()->clips().size(), 1u);
    EXPECT_NEAR(model().clips()->clips().front().duration, 5.0, 0.3);
}

TEST_F(ModelTest, RecorderFailureIsShownAndNothingIsStored) {
    // Set before the recording starts, so the writer fails while the one second of frames is being
    // appended.
    rig.writer->failAppendAt = 2;
    startWithCamera();
    startAndCountDown();
    rig.advance(1);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(model().clips()->clips().empty());
    // Compares only the beginning, leaving the detail after the colon free to vary.
    EXPECT_TRUE(model().error().startsWith(QString::fromUtf8("Nem sikerült a felvétel mentése: ")))
        << model().error().toStdString();
}

TEST_F(ModelTest, RecorderDiscardingAShortClipSaysSo) {
    startWithCamera();
    // The result is handed in without a recording having been made, to test only how the failure
    // reaches the error text.
    model().recording()->recordingFinished(ClipRecorder::Failure::tooShort());
    EXPECT_EQ(model().recording()->phase(), Phase::idle());
    EXPECT_EQ(model().error(),
              QString::fromUtf8("A felvétel rövidebb 5 másodpercnél, ezért nem lett elmentve."));
}

TEST_F(ModelTest, RecordingOverAStillStoresItsNameBlurAndFraming) {
    const QString still = rig.addStill(Qt::darkBlue);
    startWithCamera();
    model().loop()->setMode(SourceMode::live);
    // Picture, blur and framing are all in place before recording starts, which is when the model
    // notes the backdrop for the clip.
    model().backgrounds()->setBackground(still);
    model().settings()->setImageBlur(0.4);
    model().backgrounds()->setFraming(Framing(1.5, 0.2, 0));
    recordFor(5);
    model().recording()->finishRecording();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(model().clips()->clips().size(), 1u);
    const Clip& clip = model().clips()->clips().front();
    EXPECT_EQ(clip.hasBackground, true);
    EXPECT_EQ(clip.backgroundImage, still);
    EXPECT_EQ(clip.backgroundBlur, 0.4);
    EXPECT_EQ(clip.backgroundFraming, Framing(1.5, 0.2, 0));
}

TEST_F(ModelTest, RecordingOverAVideoBackgroundStoresABackgroundWithoutImage) {
    const QString video = rig.addVideoBackground(Qt::darkRed);
    startWithCamera();
    model().backgrounds()->setBackground(video);
    // The rig has to settle before the video background is checked and recorded over.
    rig.settle();
    ASSERT_TRUE(model().backgrounds()->backgroundVideo());
    recordFor(5);
    model().recording()->finishRecording();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(model().clips()->clips().size(), 1u);
    EXPECT_EQ(model().clips()->clips().front().hasBackground, true);
    // A clip has a field for a still's name only, so over a video it says that there was a
    // background but names none. A take whose picture was changed midway is stored in the same
    // form.
    EXPECT_FALSE(model().clips()->clips().front().backgroundImage);
}

TEST_F(ModelTest, NewClipRecordedDuringTheLoopDoesNotReplaceTheRunningLoop) {
    // Added before the start, so that the model comes up in loop mode with this clip loaded.
    const Clip playing = rig.addClip("fut");
    startWithCamera();
    ASSERT_EQ(model().loop()->mode(), SourceMode::loop);
    ASSERT_EQ(model().loop()->loadedClipID(), playing.id);
    // Comparing the number of opens at the end shows that the loop was not even reloaded with the
    // same clip, which the ids alone would not reveal.
    const std::size_t opens = rig.clipOpens.size();
    recordFor(5);
    model().recording()->finishRecording();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(model().clips()->clips().size(), 2u);
    // The new clip stands at the front of the list, yet selection and loop stay with the old one.
    // In live mode the new clip would be selected at once.
    EXPECT_NE(model().clips()->clips().front().id, playing.id);
    EXPECT_EQ(model().clips()->selectedClipID(), playing.id);
    EXPECT_EQ(model().loop()->loadedClipID(), playing.id);
    EXPECT_EQ(rig.clipOpens.size(), opens);
}

TEST_F(ModelTest, DiscardingDropsTheRecording) {
    startWithCamera();
    recordFor(2);
    model().recording()->discardRecording();
    EXPECT_EQ(model().recording()->phase(), Phase::idle());
    // Gives a late result of the dropped take time to turn up; neither a clip nor an error may
    // come of it.
    rig.advance(0.5);
    EXPECT_TRUE(model().clips()->clips().empty());
    EXPECT_TRUE(model().error().isEmpty());
}

}  // namespace
}  // namespace tavorix::testing
