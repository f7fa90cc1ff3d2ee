#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <map>
#include <stop_token>
#include <vector>

#include "fakes/NumberedMovie.h"
#include "fakes/TestMovies.h"
#include "fakes/TestPictures.h"
#include "library/BackgroundStore.h"
#include "library/QtPrinting.h"
#include "library/VideoImport.h"
#include "playback/FFmpeg.h"
#include "playback/FFmpegMovie.h"

namespace tavorix {
namespace {

using fakes::near;

const QColor red(230, 20, 20), blue(20, 30, 230);

// What a movie holds: its track and the frames at the asked indices (in display order).
struct Contents {
    VideoTrack track;
    int frames = 0;
    std::vector<double> times;
    std::vector<PixelBuffer> picked;
};

Contents readMovie(const QString& path, const std::vector<int>& pick = {}) {
    Contents contents;
    const auto opened = FFmpegMovie::open(path);
    if (!opened) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return contents;
    }
    const auto& movie = *opened;
    contents.track = movie->track();
    auto reader = *movie->makeReader();
    while (auto frame = reader->next()) {
        if (std::find(pick.begin(), pick.end(), contents.frames) != pick.end()) {
            contents.picked.push_back(frame->pixels);
        }
        if (contents.times.size() < 100)
            contents.times.push_back(frame->time);
        ++contents.frames;
    }
    return contents;
}

// The number of encoded frames of a movie's video track, counted without decoding.
int videoPackets(const QString& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
        return -1;
    }
    FFmpeg::Input input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return -1;
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    FFmpeg::Packet packet = FFmpeg::makePacket();
    int count = 0;
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream)
            ++count;
        av_packet_unref(packet.get());
    }
    return count;
}

class BackgroundVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(root_.filePath("data")));
        // Exports are made in the store's work folder: this test's own.
        auto store = BackgroundStore::open(root_.filePath("Backgrounds"), Trash::user(),
                                           root_.filePath("tmp"));
        ASSERT_TRUE(store);
        store_ = std::move(store).value();
    }

    QString path(const QString& name) const { return root_.filePath(name); }
    QStringList library() const {
        return QDir(store_->directory()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QStringList temporaryFiles() const {
        return QDir(root_.filePath("tmp")).entryList(QDir::Files | QDir::Hidden);
    }

    Result<QString, LibraryError> import(const QString& source,
                                         std::vector<double>* progress = nullptr) {
        auto future = store_->addVideo(source, [progress](double fraction) {
            if (progress)
                progress->push_back(fraction);
        });
        return future.result();
    }

    // Every file of the library with its bytes.
    std::map<QString, QByteArray> libraryContents() const {
        std::map<QString, QByteArray> contents;
        for (const QString& name : library()) {
            QFile file(QDir(store_->directory()).filePath(name));
            if (file.open(QIODevice::ReadOnly))
                contents[name] = file.readAll();
        }
        return contents;
    }

    QTemporaryDir root_;
    std::unique_ptr<BackgroundStore> store_;
};

TEST_F(BackgroundVideoTest, ImportsAMovieFilling1080pAt30FramesASecond) {
    // 24 fps numbered frames, 2 s: each output frame shows the source frame of its time.
    fakes::NumberedMovie source = fakes::NumberedMovie::regular(48, 24);
    ASSERT_TRUE(source.write(path("source.mov")));

    std::vector<double> progress;
    auto added = import(path("source.mov"), &progress);
    ASSERT_TRUE(added) << added.error().description.toStdString();
    const QString name = QFileInfo(*added).completeBaseName();
    EXPECT_EQ(QFileInfo(*added).absolutePath(), store_->directory());
    EXPECT_EQ(library(), (QStringList{name + ".jpeg", name + ".mov"}));
    EXPECT_EQ(store_->items(), QStringList{*added});
    EXPECT_TRUE(store_->images().isEmpty());
    EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(' ').toStdString();

    const Contents contents = readMovie(*added, {0, 15, 59});
    EXPECT_EQ(contents.track.width, 1920);
    EXPECT_EQ(contents.track.height, 1080);
    EXPECT_EQ(contents.track.rotation, 0);
    EXPECT_NEAR(contents.track.duration, 2.0, 1e-3);
    EXPECT_EQ(contents.frames, 60);
    for (std::size_t i = 0; i < contents.times.size(); ++i) {
        EXPECT_NEAR(contents.times[i], i / 30.0, 1e-3) << i;
    }
    ASSERT_EQ(contents.picked.size(), 3u);
    EXPECT_EQ(fakes::readNumber(contents.picked[0]), 0);
    EXPECT_EQ(fakes::readNumber(contents.picked[1]), 12);
    EXPECT_EQ(fakes::readNumber(contents.picked[2]), 47);

    const QImage poster(BackgroundStore::still(*added));
    ASSERT_EQ(poster.size(), QSize(1920, 1080));
    EXPECT_EQ(fakes::readNumber(fakes::bufferOf(poster)), 0);

    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 1);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(BackgroundVideoTest, ATenMinuteMovieIsCutToItsFirst180Seconds) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "encodes 5400 full-HD frames: too slow under the sanitizers";
#endif
    // One numbered frame a second; the import still writes 30 a second.
    fakes::NumberedMovie source = fakes::NumberedMovie::regular(600, 1);
    ASSERT_TRUE(source.write(path("long.mov")));
    auto added = import(path("long.mov"));
    ASSERT_TRUE(added) << added.error().description.toStdString();

    const auto opened = FFmpegMovie::open(*added);
    ASSERT_TRUE(opened);
    const auto& movie = *opened;
    EXPECT_NEAR(movie->track().duration, 180.0, 1e-3);
    EXPECT_EQ(videoPackets(*added), 5400);
    const auto last = movie->frame(179.99);
    ASSERT_TRUE(last);
    EXPECT_EQ(fakes::readNumber(*last), 179);
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(BackgroundVideoTest, MoviesOfHalfASecondOrLessAreRefused) {
    for (int frames : {12, 15}) {  // 0.4 s and 0.5 s
        fakes::NumberedMovie source = fakes::NumberedMovie::regular(frames, 30);
        ASSERT_TRUE(source.write(path("short.mov")));
        auto added = import(path("short.mov"));
        ASSERT_FALSE(added) << frames;
        EXPECT_EQ(added.error().kind, LibraryError::Kind::corruptFile);
        EXPECT_EQ(added.error().description,
                  "A fájl nem nyitható meg, mert sérült vagy nem megfelelő formátumú.");
    }
    fakes::NumberedMovie longer = fakes::NumberedMovie::regular(16, 30);
    ASSERT_TRUE(longer.write(path("longer.mov")));
    auto added = import(path("longer.mov"));
    ASSERT_TRUE(added);
    EXPECT_EQ(readMovie(*added).frames, 16);
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(BackgroundVideoTest, FilesWithoutAVideoTrackAreRefusedAndLeaveNothing) {
    QFile text(path("notes.mov"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no movie here");
    text.close();
    ASSERT_TRUE(fakes::writeAudioOnlyMovie(path("audio.mov")));
    for (const char* name : {"notes.mov", "audio.mov"}) {
        auto added = import(path(name));
        ASSERT_FALSE(added) << name;
        EXPECT_EQ(added.error().kind, LibraryError::Kind::corruptFile) << name;
    }
    auto missing = import(path("missing.mov"));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(library().isEmpty());
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(BackgroundVideoTest, AFailureAfterTheExportStillRemovesIt) {
    fakes::NumberedMovie source = fakes::NumberedMovie::regular(30, 30);
    ASSERT_TRUE(source.write(path("source.mov")));
    // The poster cannot be written into a library that has gone.
    ASSERT_TRUE(QDir(store_->directory()).removeRecursively());
    auto added = import(path("source.mov"));
    ASSERT_FALSE(added);
    EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(store_->directory()));
}

TEST_F(BackgroundVideoTest, APosterThatCannotBeWrittenIsNotLeftBehind) {
    fakes::NumberedMovie source = fakes::NumberedMovie::regular(30, 30);
    ASSERT_TRUE(source.write(path("source.mov")));
    // A folder stands at the poster's name: the written poster cannot be renamed into place.
    ASSERT_TRUE(QDir(store_->directory()).mkdir("1234.jpeg"));
    auto added =
        importVideo(path("source.mov"), store_->directory(), store_->workDirectory(), 1234, {});
    ASSERT_FALSE(added);
    EXPECT_TRUE(library().isEmpty()) << library().join(' ').toStdString();
    EXPECT_TRUE(temporaryFiles().isEmpty()) << temporaryFiles().join(' ').toStdString();
}

TEST_F(BackgroundVideoTest, AMovieWithWidePixelsIsImportedAsItIsShown) {
    // 240 × 180 stored with 4:3 pixels is shown 320 × 180, the output's shape: it fills the
    // output without a cut, so the corner block (an eighth of each side) stays whole.
    fakes::NumberedMovie stored = fakes::NumberedMovie::regular(20, 30);
    stored.width = 240;
    ASSERT_TRUE(stored.write(path("stored.mov")));
    ASSERT_TRUE(fakes::remuxWithPixelAspect(path("stored.mov"), path("wide.mov"), 4, 3));
    auto added = import(path("wide.mov"), nullptr);
    ASSERT_TRUE(added) << added.error().description.toStdString();
    const QImage poster(BackgroundStore::still(*added));
    ASSERT_EQ(poster.size(), QSize(1920, 1080));
    const QColor marker(255, 0, 0);
    EXPECT_TRUE(near(poster.pixelColor(10, 10), marker));
    EXPECT_TRUE(near(poster.pixelColor(225, 125), marker));
    EXPECT_FALSE(near(poster.pixelColor(255, 10), marker));
    EXPECT_FALSE(near(poster.pixelColor(10, 150), marker));
}

struct TurnCase {
    int rotation;
    QColor top, bottom;
};

TEST_F(BackgroundVideoTest, ARotatedPortraitMovieIsImportedUpright) {
    // Stored landscape, left half red: turned clockwise the red half is on top; turned
    // counter-clockwise it is at the bottom.
    for (const TurnCase& turn : {TurnCase{90, red, blue}, TurnCase{270, blue, red}}) {
        fakes::TestMovie source;
        source.width = 640;
        source.height = 360;
        source.frames = 20;
        source.rotation = turn.rotation;
        source.draw = [](int) { return fakes::halves(640, 360, red, blue); };
        ASSERT_TRUE(source.write(path("phone.mov")));
        auto added = import(path("phone.mov"));
        ASSERT_TRUE(added) << added.error().description.toStdString();

        const Contents contents = readMovie(*added, {0});
        EXPECT_EQ(contents.track.width, 1920);
        EXPECT_EQ(contents.track.height, 1080);
        EXPECT_EQ(contents.track.rotation, 0);
        ASSERT_EQ(contents.picked.size(), 1u);
        const PixelBuffer& frame = contents.picked[0];
        for (int x : {10, 960, 1910}) {
            EXPECT_TRUE(near(fakes::colourAt(frame, x, 100), turn.top, 40)) << turn.rotation;
            EXPECT_TRUE(near(fakes::colourAt(frame, x, 980), turn.bottom, 40)) << turn.rotation;
        }
        const QImage poster(BackgroundStore::still(*added));
        EXPECT_TRUE(near(poster.pixelColor(960, 100), turn.top, 40)) << turn.rotation;
    }
}

TEST_F(BackgroundVideoTest, TwoImportsStartedTogetherGetDistinctNames) {
    fakes::NumberedMovie source = fakes::NumberedMovie::regular(20, 30);
    ASSERT_TRUE(source.write(path("a.mov")));
    auto first = store_->addVideo(path("a.mov"));
    auto second = store_->addVideo(path("a.mov"));
    const auto one = first.result();
    const auto two = second.result();
    ASSERT_TRUE(one && two);
    EXPECT_NE(*one, *two);
    EXPECT_EQ(store_->items().size(), 2);
    EXPECT_EQ(library().size(), 4);
}

TEST_F(BackgroundVideoTest, TrashingAnImportedVideoRemovesItsPoster) {
    fakes::NumberedMovie source = fakes::NumberedMovie::regular(20, 30);
    ASSERT_TRUE(source.write(path("a.mov")));
    auto added = import(path("a.mov"));
    ASSERT_TRUE(added);
    EXPECT_TRUE(store_->trash(*added));
    EXPECT_TRUE(library().isEmpty());
    EXPECT_TRUE(store_->items().isEmpty());
}

TEST_F(BackgroundVideoTest, ACancelledImportLeavesTheLibraryAsItWasAndANewOneWorks) {
    fakes::NumberedMovie kept = fakes::NumberedMovie::regular(20, 30);
    ASSERT_TRUE(kept.write(path("kept.mov")));
    ASSERT_TRUE(import(path("kept.mov")));
    QImage still(64, 36, QImage::Format_RGB32);
    still.fill(blue);
    ASSERT_TRUE(fakes::writeJpeg(still, path("still.jpg")));
    ASSERT_TRUE(store_->add(path("still.jpg")));
    fakes::NumberedMovie source = fakes::NumberedMovie::regular(30, 30);
    ASSERT_TRUE(source.write(path("source.mov")));
    const auto before = libraryContents();
    ASSERT_EQ(before.size(), 3u);

    // The last frame reports 0.98; the stop then comes before the poster and the move.
    for (const double at : {0.1, 0.5, 0.97}) {
        std::stop_source stop;
        double reached = 0;
        auto future = store_->addVideo(
            path("source.mov"),
            [&](double fraction) {
                reached = fraction;
                if (fraction >= at)
                    stop.request_stop();
            },
            stop.get_token());
        const auto added = future.result();
        ASSERT_FALSE(added) << at;
        EXPECT_EQ(added.error().kind, LibraryError::Kind::cancelled) << at;
        EXPECT_TRUE(added.error().description.isEmpty()) << at;
        EXPECT_GE(reached, at);
        EXPECT_LT(reached, 1.0) << at;
        EXPECT_EQ(libraryContents(), before) << at;
        EXPECT_TRUE(temporaryFiles().isEmpty()) << at << temporaryFiles().join(' ').toStdString();
    }

    const auto added = import(path("source.mov"));
    ASSERT_TRUE(added) << added.error().description.toStdString();
    EXPECT_EQ(library().size(), 5);
    EXPECT_EQ(readMovie(*added).frames, 30);
}

}  // namespace
}  // namespace tavorix
