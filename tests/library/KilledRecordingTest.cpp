// A recording killed with SIGKILL, in a child process: while it is being written, and after its
// movie was moved into the library but before the index was saved. The library keeps every
// earlier clip, adopts the moved movie, and holds no temporary file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <future>
#include <limits>
#include <thread>

#include "base/SerialQueue.h"
#include "capture/ClipRecorder.h"
#include "fakes/NumberedMovie.h"
#include "library/ClipPrinting.h"
#include "library/ClipStore.h"
#include "library/FileMove.h"
#include "library/QtPrinting.h"

namespace tavorix {
namespace {

constexpr int frameRate = 30;

// Records numbered 320 × 180 frames into `movie` on a capture queue: in real time, for ever,
// when `seconds` is none; else that many seconds of frames handed over as fast as the writer
// takes them, then finished. Returns the recorder's outcome (never, when recording for ever).
ClipRecorder::Result record(const QString& movie, std::optional<double> seconds) {
    SerialQueue capture("hu.tavorix.Tavorix.test.capture");
    std::promise<ClipRecorder::Result> outcome;
    ClipRecorder recorder(movie, 60, [&outcome](ClipRecorder::Result result) {
        outcome.set_value(std::move(result));
    });
    const auto start = std::chrono::steady_clock::now();
    const int frames = seconds ? int(*seconds * frameRate) : std::numeric_limits<int>::max();
    for (int n = 0; n < frames; ++n) {
        if (seconds) {
            while (!recorder.isReadyForMoreFrames())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else {
            std::this_thread::sleep_until(start + std::chrono::microseconds(n * 1'000'000 / 30));
        }
        const auto sample = *SampleBuffer::make(fakes::numberedFrame(320, 180, n % 1000),
                                                MediaTime::make(n, frameRate));
        capture.sync([&] { recorder.append(sample); });
    }
    capture.sync([&] { recorder.finish(); });
    return outcome.get_future().get();
}

class KilledRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        library_ = root_.filePath("Clips");
        auto store = ClipStore::open(library_);
        ASSERT_TRUE(store);
        for (const char* name : {"első", "második"}) {
            const QString source = root_.filePath("earlier.mov");
            ASSERT_TRUE(fakes::NumberedMovie::regular(30).write(source));
            auto clip =
                store.value()->add(source, {.name = QString::fromUtf8(name), .duration = 1});
            ASSERT_TRUE(clip);
            ASSERT_TRUE(store.value()->makeThumbnail(*clip).result());
        }
        earlier_ = store.value()->clips();
    }

    // Runs `work` in a child process and waits until it is killed: by the test after
    // `killAfter`, or by itself.
    static void runKilled(const std::function<void()>& work,
                          std::optional<std::chrono::milliseconds> killAfter) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            work();
            ::_exit(0);
        }
        if (killAfter) {
            std::this_thread::sleep_for(*killAfter);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
    }

    QStringList libraryFiles() const {
        return QDir(library_).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QStringList expectedFiles(const std::vector<Clip>& clips) const {
        QStringList names{"index.json"};
        for (const Clip& clip : clips) {
            names << clip.idText() + ".mov";
            if (QFileInfo::exists(QDir(library_).filePath(clip.idText() + ".jpg")))
                names << clip.idText() + ".jpg";
        }
        names.sort();
        return names;
    }

    QTemporaryDir root_;
    QString library_;
    std::vector<Clip> earlier_;
};

TEST_F(KilledRecordingTest, KilledWhileRecordingTheLibraryKeepsEveryEarlierClip) {
    const QString movie = root_.filePath("recording.mov");
    runKilled([&] { record(movie, std::nullopt); }, std::chrono::milliseconds(3000));
    EXPECT_TRUE(QFileInfo::exists(movie));  // the half-written movie stays outside the library

    auto store = ClipStore::open(library_);
    ASSERT_TRUE(store) << store.error().description.toStdString();
    EXPECT_EQ(store.value()->clips(), earlier_);
    EXPECT_EQ(libraryFiles(), expectedFiles(earlier_));
}

TEST_F(KilledRecordingTest, KilledBetweenTheMoveAndTheIndexSaveTheClipIsAdopted) {
    const QString movie = root_.filePath("recording.mov");
    const QString id = "6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB";
    runKilled(
        [&] {
            const auto recorded = record(movie, 6.0);
            if (!recorded)
                ::_exit(2);
            // The library's own move, and death before the index is written.
            if (!moveFile(recorded->url, QDir(library_).filePath(id + ".mov")))
                ::_exit(3);
            ::kill(::getpid(), SIGKILL);
        },
        std::nullopt);

    auto store = ClipStore::open(library_);
    ASSERT_TRUE(store) << store.error().description.toStdString();
    const auto& clips = store.value()->clips();
    ASSERT_EQ(clips.size(), earlier_.size() + 1);
    EXPECT_EQ(clips[0].idText(), id);
    EXPECT_NEAR(clips[0].duration, 6.0, 0.05);
    EXPECT_EQ(std::vector<Clip>(clips.begin() + 1, clips.end()), earlier_);
    EXPECT_EQ(libraryFiles(), expectedFiles(clips));
    EXPECT_FALSE(QFileInfo::exists(movie));
}

}  // namespace
}  // namespace tavorix
