#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "CameraFixtures.h"
#include "capture/CameraCapture.h"
#include "fakes/FakeMovieWriter.h"
#include "fakes/FakeVideoDeviceLayer.h"
#include "fakes/ManualClock.h"
#include "fakes/TestPictures.h"

namespace tavorix {
namespace {

using fakes::FakeMovieWriter;

using fakes::FakeVideoDeviceLayer;

using fakes::solidBuffer;

// The outcome of a recording, once it arrives.
struct Outcome {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<ClipRecorder::Result> result;

    ClipRecorder::Completion completion() {
        return [this](ClipRecorder::Result r) {
            std::lock_guard lock(mutex);
            result = std::move(r);
            arrived.notify_all();
        };
    }
    bool wait() {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(5),
                                [this] { return result.has_value(); });
    }
};

class CameraRecordingTest : public ::testing::Test {
protected:
    CameraRecordingTest() {
        ClipRecorder::Options options;
        options.writerFactory = FakeMovieWriter::factory(log);
        // Every frame handed over is written: the test looks at what arrives.
        options.maxPendingFrames = 1000;
        CameraCapture::Parts parts;
        parts.clock = clock.source();
        parts.devices = std::make_shared<FakeVideoDeviceLayer>();
        parts.recording = options;
        capture = std::make_unique<CameraCapture>(std::move(parts));
        capture->setOnProgress([this](double seconds) {
            std::lock_guard lock(progressMutex);
            progress.push_back(seconds);
        });
    }

    void feed(const PixelBuffer& buffer, MediaTime time) {
        capture->queue().sync([&] { capture->receive(buffer, time); });
    }
    void feed(const PixelBuffer& buffer, double seconds) {
        feed(buffer, MediaTime::fromSeconds(seconds, MediaClock::hostTimescale));
    }
    void record(double seconds = 30) {
        capture->record(dir.filePath("clip.mov"), seconds, outcome.completion());
    }
    // Lets the recorder's writer queue catch up with what was handed over.
    void settleWriter(std::size_t frames) {
        ASSERT_TRUE(testing::eventually([&] {
            std::lock_guard lock(log->mutex);
            return log->frames.size() >= frames;
        }));
    }
    std::vector<double> takeProgress() {
        std::lock_guard lock(progressMutex);
        return std::exchange(progress, {});
    }
    bool isPassThrough(const PixelBuffer& buffer) {
        feed(buffer, 100.0);
        return capture->latest() && capture->latest()->pixels.isSameAs(buffer);
    }

    QTemporaryDir dir;
    fakes::ManualClock clock;
    std::shared_ptr<FakeMovieWriter::State> log = std::make_shared<FakeMovieWriter::State>();
    Outcome outcome;
    std::unique_ptr<CameraCapture> capture;
    std::mutex progressMutex;
    std::vector<double> progress;  // guarded by progressMutex
    const PixelBuffer cameraFrame = solidBuffer(640, 480, QColor(90, 60, 30));
};

TEST_F(CameraRecordingTest, RecordsEachProcessedFrameAtItsCaptureTimeAndReportsProgress) {
    record();
    for (double t : {10.0, 10.5, 11.25})
        feed(cameraFrame, t);
    settleWriter(3);
    {
        std::lock_guard lock(log->mutex);
        // The camera side renders full frames while recording, never the camera's own buffer.
        EXPECT_EQ(log->frames,
                  (std::vector<FakeMovieWriter::Frame>{{10.0, 1920}, {10.5, 1920}, {11.25, 1920}}));
    }
    EXPECT_EQ(takeProgress(), (std::vector<double>{0.0, 0.5, 1.25}));
    auto shown = capture->latest();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pixels.width(), 1920);
}

TEST_F(CameraRecordingTest, FrameThatCannotBeWrappedIsShownButNotRecorded) {
    record();
    feed(cameraFrame, 10.0);
    feed(cameraFrame, MediaTime::invalid());
    feed(cameraFrame, 10.5);
    settleWriter(2);
    std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->frames.size(), 2u);
    EXPECT_EQ(takeProgress(), (std::vector<double>{0.0, 0.5}));
}

TEST_F(CameraRecordingTest, StandbyDuringRecordingChangesNothingUntilItEnds) {
    record();
    feed(cameraFrame, 10.0);
    capture->setStandby(true);
    feed(cameraFrame, 11.0);
    feed(cameraFrame, 15.0);
    settleWriter(3);
    ASSERT_TRUE(capture->latest());
    EXPECT_EQ(takeProgress(), (std::vector<double>{0.0, 1.0, 5.0}));

    capture->finishRecording();
    ASSERT_TRUE(outcome.wait());
    ASSERT_TRUE(*outcome.result);
    EXPECT_DOUBLE_EQ((*outcome.result)->seconds, 5.0);
    capture->queue().sync([] {});

    // Now standby holds: the next frame is parked, and published only on leaving standby.
    const PixelBuffer parked = solidBuffer(640, 480, QColor(3, 2, 1));
    feed(parked, 16.0);
    EXPECT_FALSE(capture->latest()->pixels.isSameAs(parked));
    capture->setStandby(false);
    capture->queue().sync([] {});
    EXPECT_TRUE(capture->latest()->pixels.isSameAs(parked));
    EXPECT_TRUE(takeProgress().empty());
}

TEST_F(CameraRecordingTest, FinishLeavesTheRecorderUntilItReports) {
    record();
    feed(cameraFrame, 10.0);
    feed(cameraFrame, 15.0);
    settleWriter(2);
    log->setGate(false);
    capture->finishRecording();
    // Still recording as far as the camera side knows: frames are rendered, progress is told.
    takeProgress();
    EXPECT_FALSE(isPassThrough(cameraFrame));
    EXPECT_EQ(takeProgress(), std::vector<double>{5.0});

    log->setGate(true);
    ASSERT_TRUE(outcome.wait());
    EXPECT_TRUE(*outcome.result);
    capture->queue().sync([] {});
    EXPECT_TRUE(isPassThrough(cameraFrame));
    EXPECT_TRUE(takeProgress().empty());
}

TEST_F(CameraRecordingTest, CancelClearsTheRecorderAtOnceWithoutReport) {
    record();
    feed(cameraFrame, 10.0);
    feed(cameraFrame, 12.0);
    settleWriter(2);
    takeProgress();
    capture->cancelRecording();
    EXPECT_TRUE(isPassThrough(cameraFrame));
    EXPECT_TRUE(takeProgress().empty());
    EXPECT_FALSE(outcome.result);
    EXPECT_FALSE(QFile::exists(dir.filePath("clip.mov")));
}

TEST_F(CameraRecordingTest, TooShortRecordingReportsAndClearsTheRecorder) {
    record();
    feed(cameraFrame, 10.0);
    feed(cameraFrame, 12.0);
    capture->finishRecording();
    ASSERT_TRUE(outcome.wait());
    ASSERT_FALSE(*outcome.result);
    EXPECT_EQ(outcome.result->error().description(),
              "A felvétel rövidebb 5 másodpercnél, ezért nem lett elmentve.");
    capture->queue().sync([] {});
    EXPECT_TRUE(isPassThrough(cameraFrame));
}

TEST_F(CameraRecordingTest, TheReportOfAnEarlierRecordingLeavesTheNextOneRunning) {
    record();
    feed(cameraFrame, 10.0);
    // The too-short report clears its recorder through the queue, behind the next `record`.
    capture->finishRecording();
    Outcome second;
    capture->record(dir.filePath("second.mov"), 30, second.completion());
    ASSERT_TRUE(outcome.wait());
    capture->queue().sync([] {});
    takeProgress();
    feed(cameraFrame, 20.0);
    feed(cameraFrame, 26.0);
    EXPECT_EQ(takeProgress(), (std::vector<double>{0.0, 6.0}));
    capture->finishRecording();
    ASSERT_TRUE(second.wait());
    EXPECT_TRUE(*second.result);
}

TEST_F(CameraRecordingTest, RecorderReportingAfterTheCameraSideIsGoneIsHarmless) {
    record();
    feed(cameraFrame, 10.0);
    feed(cameraFrame, 15.0);
    settleWriter(2);
    log->setGate(false);
    capture->finishRecording();
    capture->queue().sync([] {});
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        log->setGate(true);
    });
    capture.reset();
    release.join();
    ASSERT_TRUE(outcome.wait());
    EXPECT_TRUE(*outcome.result);
}

TEST_F(CameraRecordingTest, CompletionMayUseTheCameraSide) {
    std::atomic<bool> answered{false};
    // The completion runs on the writer's thread and asks the capture queue; a capture queue
    // waiting for that thread would leave it unanswered.
    capture->record(dir.filePath("clip.mov"), 30, [&](ClipRecorder::Result r) {
        auto status = std::async(std::launch::async, [this] { return capture->status(); });
        answered = status.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        outcome.completion()(std::move(r));
    });
    feed(cameraFrame, 10.0);
    feed(cameraFrame, 16.0);
    capture->finishRecording();
    ASSERT_TRUE(outcome.wait());
    EXPECT_TRUE(*outcome.result);
    EXPECT_TRUE(answered.load());
}

TEST_F(CameraRecordingTest, CancelDuringAFinishDoesNotHoldTheCaptureQueue) {
    record();
    feed(cameraFrame, 10.0);
    feed(cameraFrame, 16.0);
    settleWriter(2);
    log->setGate(false);
    capture->finishRecording();
    capture->cancelRecording();

    // The writer's finish stays held until the capture queue has answered (or five seconds).
    std::mutex mutex;
    std::condition_variable changed;
    bool answered = false;
    bool heldTooLong = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        heldTooLong = !changed.wait_for(lock, std::chrono::seconds(5), [&] { return answered; });
        log->setGate(true);
    });
    EXPECT_TRUE(isPassThrough(cameraFrame));
    {
        std::lock_guard lock(mutex);
        answered = true;
    }
    changed.notify_all();
    watchdog.join();
    EXPECT_FALSE(heldTooLong);

    // The cancel still wins over the finish: the file goes and nothing is reported.
    capture.reset();
    EXPECT_FALSE(outcome.result);
    EXPECT_FALSE(QFile::exists(dir.filePath("clip.mov")));
}

TEST_F(CameraRecordingTest, ARecordingReplacedByTheNextOneIsFinishedAndReports) {
    record();
    feed(cameraFrame, 10.0);
    feed(cameraFrame, 16.0);
    Outcome second;
    capture->record(dir.filePath("second.mov"), 30, second.completion());
    ASSERT_TRUE(outcome.wait());
    ASSERT_TRUE(*outcome.result);
    EXPECT_DOUBLE_EQ((*outcome.result)->seconds, 6.0);
    EXPECT_TRUE(QFile::exists(dir.filePath("clip.mov")));

    takeProgress();
    feed(cameraFrame, 20.0);
    feed(cameraFrame, 25.5);
    EXPECT_EQ(takeProgress(), (std::vector<double>{0.0, 5.5}));
    capture->finishRecording();
    ASSERT_TRUE(second.wait());
    ASSERT_TRUE(*second.result);
    EXPECT_EQ((*second.result)->url, dir.filePath("second.mov"));
}

}  // namespace
}  // namespace tavorix
