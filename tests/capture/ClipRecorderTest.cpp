#include "capture/ClipRecorder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>

#include "fakes/FakeMovieWriter.h"
#include "fakes/NumberedMovie.h"
#include "playback/FFmpeg.h"
#include "playback/FFmpegMovie.h"

namespace tavorix {
namespace {

using fakes::FakeMovieWriter;

using Result = ClipRecorder::Result;
using Kind = ClipRecorder::Failure::Kind;

constexpr int32_t ns = 1'000'000'000;
constexpr double hostStart = 5000.0;  // the host clock is far from zero, as it is in use

MediaTime hostTime(double seconds) {
    return MediaTime::make(std::llround((hostStart + seconds) * ns), ns);
}

SampleBuffer sample(const PixelBuffer& pixels, double seconds) {
    return *SampleBuffer::make(pixels, hostTime(seconds));
}

// Collects the completion calls, which come on the capture side or the writer's thread.
struct Outcomes {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Result> results;
    std::vector<bool> fileGoneWhenCalled;
    QString path;

    ClipRecorder::Completion completion() {
        return [this](Result result) {
            std::lock_guard lock(mutex);
            fileGoneWhenCalled.push_back(!QFile::exists(path));
            results.push_back(std::move(result));
            changed.notify_all();
        };
    }
    Result waitForOne() {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(60), [this] { return !results.empty(); });
        if (results.empty()) {
            ADD_FAILURE() << "no completion";
            return ClipRecorder::Failure::writer("none");
        }
        return results.front();
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return results.size();
    }
};

// Hands each frame over once the writer is ready for it, so that no frame is dropped.
void appendPatiently(ClipRecorder& recorder, const SampleBuffer& frame) {
    while (!recorder.isReadyForMoreFrames()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    recorder.append(frame);
}

class ClipRecorderTest : public ::testing::Test {
protected:
    void SetUp() override { outcomes.path = dir.filePath("clip.mov"); }

    std::unique_ptr<ClipRecorder> fakeRecorder(double seconds) {
        return std::make_unique<ClipRecorder>(
            outcomes.path, seconds, outcomes.completion(),
            ClipRecorder::Options{FakeMovieWriter::factory(writer), 3});
    }
    std::unique_ptr<ClipRecorder> realRecorder(double seconds) {
        return std::make_unique<ClipRecorder>(outcomes.path, seconds, outcomes.completion());
    }
    // Frames 1/30 s apart from `from` up to and including `to`.
    void feed(ClipRecorder& recorder, double from, double to, const PixelBuffer& pixels) {
        for (int i = 0; from + i / 30.0 <= to + 1e-9; ++i) {
            appendPatiently(recorder, sample(pixels, from + i / 30.0));
        }
    }

    QTemporaryDir dir;
    Outcomes outcomes;
    std::shared_ptr<FakeMovieWriter::State> writer = std::make_shared<FakeMovieWriter::State>();
    PixelBuffer small = fakes::numberedFrame(64, 36, 0);
};

TEST_F(ClipRecorderTest, ClampsTheRequestedLengthToFiveToOneHundredEightySeconds) {
    const struct {
        double asked, limit;
    } cases[] = {{3, 5}, {600, 180}, {5, 5}, {180, 180}, {42.5, 42.5}, {-1, 5}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(fakeRecorder(c.asked)->limit(), c.limit) << c.asked;
    }
}

TEST_F(ClipRecorderTest, ScalesTheBitRateWithThePixelCountAboveAFloor) {
    const struct {
        int width, height;
        int64_t bitRate;
    } cases[] = {{1920, 1080, 10'000'000},
                 {1280, 720, 4'444'444},
                 {640, 360, 2'000'000},
                 {3840, 2160, 40'000'000},
                 {960, 540, 2'500'000}};
    for (const auto& c : cases) {
        EXPECT_EQ(ClipRecorder::bitRate(c.width, c.height), c.bitRate) << c.width;
    }
}

TEST_F(ClipRecorderTest, MakesTheWriterOnTheFirstFrameWithTheRecordingSettings) {
    auto recorder = fakeRecorder(10);
    EXPECT_FALSE(QFile::exists(outcomes.path));
    EXPECT_TRUE(writer->made.empty());
    const PixelBuffer hd = *PixelBuffer::create(1280, 720, PixelBuffer::Format::BGRA8);
    recorder->append(sample(hd, 0.25));
    ASSERT_EQ(writer->made.size(), 1u);
    const auto& settings = writer->made[0];
    EXPECT_EQ(settings.width, 1280);
    EXPECT_EQ(settings.height, 720);
    EXPECT_EQ(settings.averageBitRate, 4'444'444);
    EXPECT_EQ(settings.sessionStart, hostTime(0.25));
    EXPECT_TRUE(settings.lowLatency);
    EXPECT_TRUE(QFile::exists(outcomes.path));
    recorder->append(sample(hd, 0.5));
    EXPECT_EQ(writer->made.size(), 1u);
    EXPECT_NEAR(recorder->elapsed(), 0.25, 1e-6);
}

TEST_F(ClipRecorderTest, TooShortARecordingIsThrownAway) {
    const struct {
        const char* name;
        double length;  // < 0: no frame at all
    } cases[] = {{"no frame", -1}, {"one frame", 0}, {"4.9 s", 4.9}};
    for (const auto& c : cases) {
        Outcomes local;
        local.path = dir.filePath("short.mov");
        {
            ClipRecorder recorder(local.path, 30, local.completion(),
                                  ClipRecorder::Options{FakeMovieWriter::factory(writer), 3});
            if (c.length >= 0)
                feed(recorder, 0, c.length, small);
            recorder.finish();
            recorder.finish();
        }
        ASSERT_EQ(local.count(), 1u) << c.name;
        ASSERT_FALSE(local.results[0]) << c.name;
        const ClipRecorder::Failure& failure = local.results[0].error();
        EXPECT_EQ(failure.kind, Kind::tooShort);
        EXPECT_EQ(failure.description(),
                  QStringLiteral("A felvétel rövidebb 5 másodpercnél, ezért nem lett elmentve."));
        EXPECT_TRUE(local.fileGoneWhenCalled[0]) << c.name;
        EXPECT_FALSE(QFile::exists(local.path)) << c.name;
    }
}

TEST_F(ClipRecorderTest, FinishingEndsTheSessionAtTheFirstFramePlusTheElapsedTime) {
    auto recorder = fakeRecorder(60);
    feed(*recorder, 0, 5.0, small);
    EXPECT_DOUBLE_EQ(recorder->elapsed(), 5.0);
    recorder->finish();
    const Result result = outcomes.waitForOne();
    ASSERT_TRUE(result);
    const ClipRecorder::Saved& saved = *result;
    EXPECT_EQ(saved.url, outcomes.path);
    EXPECT_DOUBLE_EQ(saved.seconds, 5.0);
    ASSERT_TRUE(writer->finishedAt);
    EXPECT_NEAR(writer->finishedAt->seconds(), hostStart + 5.0, 1e-9);
    EXPECT_TRUE(QFile::exists(outcomes.path));
}

TEST_F(ClipRecorderTest, StopsByItselfAtTheLimitWithoutTheFrameAtTheLimit) {
    auto recorder = fakeRecorder(3);  // clamped to 5
    feed(*recorder, 0, 5.5, small);
    const Result result = outcomes.waitForOne();
    ASSERT_TRUE(result);
    EXPECT_DOUBLE_EQ(result->seconds, 5.0);
    EXPECT_DOUBLE_EQ(recorder->elapsed(), 5.0);
    recorder.reset();
    ASSERT_EQ(writer->frames.size(), 150u);
    EXPECT_NEAR(writer->frames.back().seconds - hostStart, 149 / 30.0, 1e-9);
    EXPECT_EQ(outcomes.count(), 1u);
}

TEST_F(ClipRecorderTest, CancelRightAfterFinishDeletesTheFileAndReportsNothing) {
    auto recorder = fakeRecorder(60);
    feed(*recorder, 0, 6.0, small);
    writer->setGate(false);
    recorder->finish();
    recorder->cancel();
    writer->setGate(true);
    recorder.reset();
    EXPECT_EQ(outcomes.count(), 0u);
    EXPECT_FALSE(QFile::exists(outcomes.path));
    EXPECT_TRUE(writer->finishedAt);
}

TEST_F(ClipRecorderTest, CancelDeletesTheFileAndTakesNoMoreFrames) {
    auto recorder = fakeRecorder(60);
    feed(*recorder, 0, 1.0, small);
    recorder->cancel();
    recorder->append(sample(small, 1.1));
    recorder->finish();
    recorder.reset();
    EXPECT_EQ(outcomes.count(), 0u);
    EXPECT_FALSE(QFile::exists(outcomes.path));
    ASSERT_FALSE(writer->frames.empty());
    EXPECT_LE(writer->frames.back().seconds - hostStart, 1.0 + 1e-9);
    EXPECT_FALSE(writer->finishedAt);
}

TEST_F(ClipRecorderTest, DropsFramesWhileTheWriterIsBusyInsteadOfWaiting) {
    auto recorder = fakeRecorder(60);
    writer->setGate(false);
    for (int i = 0; i < 20; ++i)
        recorder->append(sample(small, i / 30.0));
    EXPECT_FALSE(recorder->isReadyForMoreFrames());
    EXPECT_EQ(recorder->droppedFrames(), 17u);
    EXPECT_NEAR(recorder->elapsed(), 19 / 30.0, 1e-6);
    writer->setGate(true);
    while (writer->frameCount() < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    recorder.reset();
    ASSERT_EQ(writer->frames.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(writer->frames[std::size_t(i)].seconds - hostStart, i / 30.0, 1e-6);
}

TEST_F(ClipRecorderTest, AWriterThatCannotStartReportsWhy) {
    const struct {
        MovieError error;
        QString text;
    } cases[] = {
        {MovieError{MovieError::Kind::system, "Nincs engedély a fájl eléréséhez."},
         "Nem sikerült a felvétel mentése: Nincs engedély a fájl eléréséhez."},
        {MovieError::unsupportedFormat("x"),
         "Nem sikerült a felvétel mentése: nem támogatott képformátum"},
        {MovieError{MovieError::Kind::system, ""},
         "Nem sikerült a felvétel mentése: az író nem indult el"},
    };
    for (const auto& c : cases) {
        auto state = std::make_shared<FakeMovieWriter::State>();
        state->refuse = c.error;
        Outcomes local;
        local.path = dir.filePath("refused.mov");
        ClipRecorder recorder(local.path, 10, local.completion(),
                              ClipRecorder::Options{FakeMovieWriter::factory(state), 3});
        recorder.append(sample(small, 0));
        recorder.append(sample(small, 0.1));
        ASSERT_EQ(local.count(), 1u);
        ASSERT_FALSE(local.results[0]);
        const ClipRecorder::Failure& failure = local.results[0].error();
        EXPECT_EQ(failure.kind, Kind::writer);
        EXPECT_EQ(failure.description(), c.text);
        EXPECT_EQ(state->made.size(), 1u);
    }
}

TEST_F(ClipRecorderTest, AWriterFailureWhileRecordingDeletesTheFileBeforeReporting) {
    writer->failAppendAt = 10;
    auto recorder = fakeRecorder(60);
    for (int i = 0; i < 60 && outcomes.count() == 0; ++i) {
        appendPatiently(*recorder, sample(small, i / 30.0));
    }
    recorder->finish();
    recorder.reset();
    ASSERT_EQ(outcomes.count(), 1u);
    ASSERT_FALSE(outcomes.results[0]);
    const ClipRecorder::Failure& failure = outcomes.results[0].error();
    EXPECT_EQ(failure.description(),
              QStringLiteral("Nem sikerült a felvétel mentése: betelt a lemez"));
    EXPECT_TRUE(outcomes.fileGoneWhenCalled[0]);
    EXPECT_FALSE(QFile::exists(outcomes.path));
}

// What reached the file stays playable, so the movie is kept and the failure says where.
TEST_F(ClipRecorderTest, AFailedFinishKeepsTheMovieAndSaysWhatItCan) {
    const struct {
        QString error, text;
    } cases[] = {{"Be- és kimeneti hiba történt.",
                  "Nem sikerült a felvétel mentése: Be- és kimeneti hiba történt."},
                 {"", "Nem sikerült a felvétel mentése: ismeretlen hiba"}};
    for (const auto& c : cases) {
        auto state = std::make_shared<FakeMovieWriter::State>();
        state->finishError = MovieError{MovieError::Kind::system, c.error};
        Outcomes local;
        local.path = dir.filePath("failed.mov");
        ClipRecorder recorder(local.path, 60, local.completion(),
                              ClipRecorder::Options{FakeMovieWriter::factory(state), 3});
        feed(recorder, 0, 5.5, small);
        recorder.finish();
        const Result result = local.waitForOne();
        ASSERT_FALSE(result);
        const ClipRecorder::Failure& failure = result.error();
        EXPECT_EQ(failure.description(), c.text);
        EXPECT_EQ(failure.kept, std::optional(local.path));
        EXPECT_TRUE(QFile::exists(local.path));
    }
}

// The movie as FFmpeg sees it.
struct MovieFacts {
    bool h264 = false;
    bool quickTime = false;
    int width = 0;
    int height = 0;
    double duration = 0;
    int64_t bitRate = 0;
    int frames = 0;
};

MovieFacts facts(const QString& path) {
    MovieFacts facts;
    AVFormatContext* raw = nullptr;
    const QByteArray file = path.toUtf8();
    if (avformat_open_input(&raw, file.constData(), nullptr, nullptr) < 0)
        return facts;
    FFmpeg::Input input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return facts;
    facts.quickTime = std::string(input->iformat->name).find("mov") != std::string::npos;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        facts.h264 = stream->codecpar->codec_id == AV_CODEC_ID_H264;
        facts.width = stream->codecpar->width;
        facts.height = stream->codecpar->height;
        facts.duration = double(stream->duration) * av_q2d(stream->time_base);
        facts.bitRate = stream->codecpar->bit_rate;
        facts.frames = int(stream->nb_frames);
    }
    return facts;
}

// A busy picture, as a camera gives: coloured squares, a bright block moving with the frame
// number and faint noise.
PixelBuffer busy(int width, int height, int n) {
    PixelBuffer frame = *PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
    std::minstd_rand random(unsigned(n) + 1);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = frame.row(y);
        for (int x = 0; x < width; ++x) {
            const bool moving = std::abs(x - 100 - 8 * n) < 80 && std::abs(y - height / 2) < 80;
            const int square = ((x / 24) * 37 + (y / 24) * 91) % 200;
            for (int c = 0; c < 3; ++c) {
                const int base = moving ? 230 : (square * (c + 1)) % 220 + 20;
                row[4 * x + c] = uint8_t(std::clamp(base + int(random() % 7) - 3, 0, 255));
            }
            row[4 * x + 3] = 255;
        }
    }
    return frame;
}

TEST_F(ClipRecorderTest, RecordsAnH264QuickTimeMovieOfTheFrameSizeAndBitRate) {
    const struct { int width, height; } cases[] = {{640, 360}, {1280, 720}};
    for (const auto& c : cases) {
        Outcomes local;
        local.path = dir.filePath(QString("real%1.mov").arg(c.width));
        auto recorder = std::make_unique<ClipRecorder>(local.path, 5, local.completion());
        for (int i = 0; i <= 160; ++i) {
            appendPatiently(*recorder, sample(busy(c.width, c.height, i), i / 30.0));
        }
        const Result result = local.waitForOne();
        ASSERT_TRUE(result) << c.width;
        EXPECT_EQ(recorder->droppedFrames(), 0u);
        recorder.reset();

        const MovieFacts movie = facts(local.path);
        EXPECT_TRUE(movie.h264);
        EXPECT_TRUE(movie.quickTime);
        EXPECT_EQ(movie.width, c.width);
        EXPECT_EQ(movie.height, c.height);
        EXPECT_NEAR(movie.duration, 5.0, 1e-3);
        EXPECT_EQ(movie.frames, 150);
        const double target = double(ClipRecorder::bitRate(c.width, c.height));
        EXPECT_NEAR(double(movie.bitRate), target, target * 0.1) << c.width;
    }
}

TEST_F(ClipRecorderTest, TheSavedMovieHoldsEveryFrameBeforeTheLimit) {
    auto recorder = realRecorder(5);
    for (int i = 0; i <= 155; ++i) {
        appendPatiently(*recorder, sample(fakes::numberedFrame(320, 180, i), i / 30.0));
    }
    const Result result = outcomes.waitForOne();
    ASSERT_TRUE(result);
    recorder.reset();

    auto opened = FFmpegMovie::open(outcomes.path);
    ASSERT_TRUE(opened);
    auto movie = *opened;
    EXPECT_NEAR(movie->track().duration, 5.0, 1e-3);
    auto reader = *movie->makeReader();
    int expected = 0;
    while (auto frame = reader->next()) {
        EXPECT_EQ(fakes::readNumber(frame->pixels), expected);
        EXPECT_NEAR(frame->time, expected / 30.0, 1e-3);
        ++expected;
    }
    EXPECT_EQ(expected, 150);
}

TEST_F(ClipRecorderTest, ARealWriterThatCannotStartLeavesNoFile) {
    const struct {
        QString path;
        int width, height;
        QString text;
    } cases[] = {
        {dir.filePath("odd.mov"), 641, 361,
         "Nem sikerült a felvétel mentése: nem támogatott képformátum"},
        {dir.filePath("nowhere/clip.mov"), 64, 36,
         "Nem sikerült a felvétel mentése: A fájl vagy a mappa nem létezik."},
    };
    for (const auto& c : cases) {
        Outcomes local;
        local.path = c.path;
        ClipRecorder recorder(c.path, 10, local.completion());
        recorder.append(
            sample(*PixelBuffer::create(c.width, c.height, PixelBuffer::Format::BGRA8), 0));
        ASSERT_EQ(local.count(), 1u);
        ASSERT_FALSE(local.results[0]);
        const ClipRecorder::Failure& failure = local.results[0].error();
        EXPECT_EQ(failure.description(), c.text);
        EXPECT_FALSE(QFile::exists(c.path));
    }
}

}  // namespace
}  // namespace tavorix
