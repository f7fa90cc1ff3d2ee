/*
 * Makes thumbnails for clips in a real store and reads the resulting pictures back, checking
 * frame, size, orientation and what a failure leaves on disk. The fixture opens a store in a
 * temporary folder, and the tests add a generated movie whose frames carry their own number as a
 * picture. makeThumbnail hands back a pending outcome, so the tests wait on result() before they
 * look at thumbnailPath. The number read from the finished picture then tells which frame was
 * taken.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "fakes/NumberedMovie.h"
#include "fakes/TestPictures.h"
#include "library/ClipStore.h"
#include "library/QtPrinting.h"
#include "support/FileSizeLimit.h"

namespace tavorix {
namespace {

class ClipThumbnailTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        auto store = ClipStore::open(root_.filePath("Clips"));
        ASSERT_TRUE(store);
        store_ = std::move(store).value();
    }

    // Records a numbered movie into the library.
    Clip addClip(const fakes::NumberedMovie& movie, double duration) {
        const QString source = root_.filePath("recording.mov");
        EXPECT_TRUE(movie.write(source));
        auto clip = store_->add(source, {.name = "clip", .duration = duration});
        // EXPECT, since ASSERT returns without a value and can't stand in a function that returns
        // a Clip. On failure the caller gets an empty Clip and goes on.
        EXPECT_TRUE(clip);
        return clip ? *clip : Clip{};
    }

    QTemporaryDir root_;
    // Declared after root_, so the store is destroyed before its folder is removed.
    std::unique_ptr<ClipStore> store_;
};

TEST_F(ClipThumbnailTest, TakesTheFrameAtHalfTheDurationFittedIn480) {
    // 12 s at 10 frames a second: the frame at 6 s is number 60.
    fakes::NumberedMovie movie = fakes::NumberedMovie::regular(120, 10);
    movie.width = 1920;
    movie.height = 1080;
    movie.bitRate = 4'000'000;
    const Clip clip = addClip(movie, 12);
    const auto made = store_->makeThumbnail(clip).result();
    ASSERT_TRUE(made) << made.error().description.toStdString();

    const QImage thumbnail(store_->thumbnailPath(clip));
    ASSERT_EQ(thumbnail.size(), QSize(480, 270));
    EXPECT_EQ(fakes::readNumber(fakes::bufferOf(thumbnail)), 60);
}

TEST_F(ClipThumbnailTest, ARotatedRecordingGivesAnUprightThumbnail) {
    fakes::NumberedMovie movie = fakes::NumberedMovie::regular(20, 10);
    movie.rotation = 90;
    const Clip clip = addClip(movie, 2);
    ASSERT_TRUE(store_->makeThumbnail(clip).result());

    const QImage thumbnail(store_->thumbnailPath(clip));
    // 320 × 180 stored, turned clockwise: upright 180 × 320, already within 480 × 480; the
    // corner marker moves from the top left to the top right.
    ASSERT_EQ(thumbnail.size(), QSize(180, 320));
    EXPECT_EQ(fakes::markerCorner(fakes::bufferOf(thumbnail)), 1);
}

TEST_F(ClipThumbnailTest, ARecordingWithWidePixelsGivesAThumbnailOfItsShownShape) {
    // 1440 × 1080 stored with 4:3 pixels is shown 1920 × 1080: fitted within 480, 480 × 270.
    fakes::NumberedMovie stored = fakes::NumberedMovie::regular(20, 10);
    stored.width = 1440;
    stored.height = 1080;
    const QString source = root_.filePath("stored.mov");
    ASSERT_TRUE(stored.write(source));
    ASSERT_TRUE(fakes::remuxWithPixelAspect(source, root_.filePath("wide.mov"), 4, 3));
    // Added directly, because addClip would write a movie of its own instead of taking the remuxed
    // one.
    auto clip = store_->add(root_.filePath("wide.mov"), {.name = "wide", .duration = 2});
    ASSERT_TRUE(clip);
    ASSERT_TRUE(store_->makeThumbnail(*clip).result());
    EXPECT_EQ(QImage(store_->thumbnailPath(*clip)).size(), QSize(480, 270));
}

TEST_F(ClipThumbnailTest, ReplacesAnOlderThumbnail) {
    const Clip clip = addClip(fakes::NumberedMovie::regular(30, 10), 3);
    QFile old(store_->thumbnailPath(clip));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Bytes that don't decode as a picture: if they stayed, the image below would be null and its
    // size check would fail.
    old.write("stale");
    old.close();
    ASSERT_TRUE(store_->makeThumbnail(clip).result());
    const QImage thumbnail(store_->thumbnailPath(clip));
    // 320 × 180 is already within 480 × 480 and isn't enlarged. Half of 3 s is 1.5 s, at 10 frames
    // a second number 15.
    EXPECT_EQ(thumbnail.size(), QSize(320, 180));
    EXPECT_EQ(fakes::readNumber(fakes::bufferOf(thumbnail)), 15);
}

TEST_F(ClipThumbnailTest, AWriteThatFailsHalfWayKeepsTheOlderThumbnailWhole) {
    const Clip clip = addClip(fakes::NumberedMovie::regular(30, 10), 3);
    ASSERT_TRUE(store_->makeThumbnail(clip).result());
    QFile written(store_->thumbnailPath(clip));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray older = written.readAll();
    written.close();
    // The limit below is 512 bytes, so a thumbnail this large can't be written whole under it.
    // Without this check a small picture might fit and the write would succeed.
    ASSERT_GT(older.size(), 600);

    // Declared outside the block so that the outcome outlives the limit, which ends before the
    // files are examined.
    Result<void, LibraryError> made;
    {
        const testing::FileSizeLimit full(512);
        made = store_->makeThumbnail(clip).result();
    }
    EXPECT_FALSE(made);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), older);
    // Hidden files are listed too, so a leftover partial file would show up here. By name the id's
    // hex digits come before the "i" of index.json.
    EXPECT_EQ(QDir(store_->directory()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{clip.idText() + ".jpg", clip.idText() + ".mov", "index.json"}));
}

TEST_F(ClipThumbnailTest, FailsWhenTheMovieCannotBeRead) {
    const Clip clip = addClip(fakes::NumberedMovie::regular(10, 10), 1);
    QFile movie(store_->videoPath(clip));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly | QIODevice::Truncate));
    movie.write("not a movie any more");
    movie.close();
    const auto made = store_->makeThumbnail(clip).result();
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().kind, LibraryError::Kind::corruptFile);
    EXPECT_FALSE(QFileInfo::exists(store_->thumbnailPath(clip)));

    // Second case: the movie is gone altogether, not just unreadable. Here the kind of error is
    // left open.
    ASSERT_TRUE(QFile::remove(store_->videoPath(clip)));
    EXPECT_FALSE(store_->makeThumbnail(clip).result());
}

}  // namespace
}  // namespace tavorix
