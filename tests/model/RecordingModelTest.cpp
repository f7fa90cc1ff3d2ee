/*
 * Drives a RecordingModel directly through countdown, finish, failure and quitting, with the rig's
 * clock supplying the time and hooks standing in for the rest of the application. The tests set
 * canRecord_ and backdrop_ as the answers the hooks give, and read the counters and lists that the
 * hooks fill. The recorder's result is handed in by calling recordingFinished, so a take can be
 * ended with whatever outcome a test needs.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <optional>
#include <vector>

#include "ModelPrinting.h"
#include "fakes/ModelRig.h"
#include "model/RecordingModel.h"

namespace tavorix::testing {

namespace {

// The recording model alone, on the rig's engine and clock, with hooks that take notes.
class RecordingModelTest : public ::testing::Test {
protected:
    // The engine and desktop move into the fixture because remake() builds model after model on
    // the same two objects.
    RecordingModelTest() {
        AppModel::Parts parts = rig_.parts();
        engine_ = std::make_unique<Engine>(std::move(parts.engine));
        desktop_ = std::move(parts.desktop);
        remake();
    }
    // A fresh model: what the camera's recorder reports for an earlier one is dropped.
    void remake() {
        // The old model is destroyed before its successor is built; plain assignment at the end
        // would let both exist on one engine for a moment.
        recording_.reset();
        RecordingModel::Hooks hooks;
        // The hooks read the fixture at the time of the call, so a test may change canRecord_ or
        // backdrop_ after the model is made.
        hooks.canRecord = [this] { return canRecord_; };
        hooks.seconds = [] { return 30.0; };
        hooks.updateCamera = [this] { ++cameraUpdates_; };
        hooks.noteBackdrop = [this] {
            ++backdropsNoted_;
            return backdrop_;
        };
        hooks.keep = [this](const ClipRecorder::Saved& take,
                            const RecordingModel::Backdrop& backdrop) {
            kept_.push_back({take, backdrop});
        };
        hooks.report = [this](const QString& text) { reports_.push_back(text); };
        hooks.stopImports = [this] { ++importStops_; };
        recording_ = std::make_unique<RecordingModel>(*engine_, *desktop_, *rig_.clock,
                                                      rig_.workDirectory(), std::move(hooks));
    }
    // The model goes before the engine shuts down. Left to the members' own destruction it would
    // still be alive during shutdown().
    ~RecordingModelTest() override {
        recording_.reset();
        engine_->shutdown();
    }

    // Uses up the countdown of 3 on the clock and then delivers queued events. A failed ASSERT
    // here only leaves this helper, so the calling test runs on.
    void countDown() {
        recording_->startRecording();
        rig_.clock->advance(3);
        QCoreApplication::processEvents();
        ASSERT_EQ(recording_->phase(), Phase::recording());
    }

    // Declared first and so destroyed last, after the engine, desktop and model made from its
    // parts.
    fakes::ModelRig rig_;
    std::unique_ptr<Engine> engine_;
    std::shared_ptr<Desktop> desktop_;
    bool canRecord_ = true;
    RecordingModel::Backdrop backdrop_;
    int cameraUpdates_ = 0;
    int backdropsNoted_ = 0;
    int importStops_ = 0;
    std::vector<std::pair<ClipRecorder::Saved, RecordingModel::Backdrop>> kept_;
    std::vector<QString> reports_;
    std::unique_ptr<RecordingModel> recording_;
};

// The backdrop is noted when the countdown ends, not when it starts: the count is still 0 after
// two seconds and 1 after the third.
TEST_F(RecordingModelTest, CountsDownOnlyWhenItMayRecordAndNotesTheBackdropAtTheStart) {
    canRecord_ = false;
    recording_->startRecording();
    EXPECT_EQ(recording_->phase(), Phase::idle());
    EXPECT_EQ(cameraUpdates_, 0);

    canRecord_ = true;
    recording_->startRecording();
    EXPECT_EQ(recording_->phase(), Phase::countdown(3));
    EXPECT_EQ(cameraUpdates_, 1);
    rig_.clock->advance(2);
    EXPECT_EQ(recording_->phase(), Phase::countdown(1));
    EXPECT_EQ(backdropsNoted_, 0);
    rig_.clock->advance(1);
    EXPECT_EQ(recording_->phase(), Phase::recording());
    EXPECT_EQ(backdropsNoted_, 1);

    recording_->discardRecording();
    EXPECT_EQ(recording_->phase(), Phase::idle());
    EXPECT_EQ(cameraUpdates_, 2);
    EXPECT_TRUE(kept_.empty());
}

TEST_F(RecordingModelTest, KeepsTheTakeWithTheBackdropAsChosenDuringTheRecording) {
    struct Case {
        const char* chosen;  // during the recording, over "a.jpg"
        bool hasBackground;
        std::optional<QString> image;
    } const cases[] = {
        {"a.jpg", true, QString("a.jpg")},
        {"b.jpg", true, std::nullopt},
        {"none", false, std::nullopt},
    };
    // Must be set before countDown(), since the model asks for the backdrop as recording begins.
    backdrop_ = {true, QString("a.jpg"), 1.5};
    for (const auto& c : cases) {
        remake();
        kept_.clear();
        countDown();
        // Choosing "a.jpg" again changes nothing. With "b.jpg" the take has been over two
        // pictures, so it keeps hasBackground but loses the image name; "none" clears both. The
        // zoom of 1.5 survives in each case.
        recording_->backgroundChosen("a.jpg", c.chosen);
        recording_->recordingFinished(ClipRecorder::Saved{"take.mov", 7});
        ASSERT_EQ(kept_.size(), 1u) << c.chosen;
        EXPECT_EQ(kept_[0].first.url, "take.mov");
        EXPECT_EQ(kept_[0].second.hasBackground, c.hasBackground) << c.chosen;
        EXPECT_EQ(kept_[0].second.image, c.image) << c.chosen;
        EXPECT_DOUBLE_EQ(kept_[0].second.zoom, 1.5);
        EXPECT_EQ(recording_->phase(), Phase::idle());
    }
    EXPECT_TRUE(reports_.empty());
}

TEST_F(RecordingModelTest, AFailedTakeIsReportedAndNotKept) {
    countDown();
    // A failure arrives through the same call as a saved take, and also brings the phase back to
    // idle.
    recording_->recordingFinished(ClipRecorder::Failure::tooShort());
    EXPECT_EQ(recording_->phase(), Phase::idle());
    EXPECT_TRUE(kept_.empty());
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0],
              QString::fromUtf8("A felvétel rövidebb 5 másodpercnél, ezért nem lett elmentve."));
}

TEST_F(RecordingModelTest, QuittingStopsImportsUnlessItIsCancelled) {
    EXPECT_EQ(recording_->shouldQuit(), RecordingModel::QuitAnswer::now);
    EXPECT_EQ(importStops_, 1);
    countDown();
    // The question is dismissed: the user stays.
    EXPECT_EQ(recording_->shouldQuit(), RecordingModel::QuitAnswer::cancel);
    EXPECT_EQ(importStops_, 1);
    // Unlike shouldQuit(), this answers now even while a recording runs, and leaves the model
    // idle. The cancelled question before it added nothing to the import stops, so the count goes
    // from 1 to 2.
    EXPECT_EQ(recording_->endSession(), RecordingModel::QuitAnswer::now);
    EXPECT_EQ(importStops_, 2);
    EXPECT_EQ(recording_->phase(), Phase::idle());
}

}  // namespace

}  // namespace tavorix::testing
