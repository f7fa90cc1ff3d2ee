#include "library/BackgroundStore.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <thread>

#include "fakes/TestPictures.h"
#include "imaging/exec/RenderContext.h"
#include "library/QtPrinting.h"

namespace tavorix {
namespace {

using fakes::Band;
using fakes::colourAt;
using fakes::near;

const QColor red(220, 30, 30), green(30, 200, 60), blue(30, 40, 220), white(255, 255, 255);

void touch(const QString& path, const QByteArray& bytes = "x") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QStringList names(const QStringList& paths) {
    QStringList result;
    for (const QString& path : paths)
        result.append(QFileInfo(path).fileName());
    return result;
}

class BackgroundStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(root_.filePath("data")));
        auto store = BackgroundStore::open(root_.filePath("Backgrounds"));
        ASSERT_TRUE(store);
        store_ = std::move(store).value();
    }

    QString sourcePath(const QString& name) const { return root_.filePath(name); }
    QStringList filesInLibrary() const {
        return QDir(store_->directory()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir root_;
    std::unique_ptr<BackgroundStore> store_;
};

TEST_F(BackgroundStoreTest, DefaultDirectoryIsBesideTheClipLibrary) {
    EXPECT_EQ(BackgroundStore::defaultDirectory(), root_.filePath("data/Tavorix/Backgrounds"));
    auto store = BackgroundStore::open();
    ASSERT_TRUE(store);
    EXPECT_EQ((*store)->directory(), root_.filePath("data/Tavorix/Backgrounds"));
    EXPECT_TRUE(QFileInfo((*store)->directory()).isDir());
}

TEST_F(BackgroundStoreTest, OpeningFailsWhenTheDirectoryCannotBeMade) {
    touch(root_.filePath("file"));
    auto store = BackgroundStore::open(root_.filePath("file/Backgrounds"));
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().kind, LibraryError::Kind::fileSystem);
}

TEST_F(BackgroundStoreTest, ListsStillsAndVideosByNameLeavingOutEverythingElse) {
    const QDir dir(store_->directory());
    for (const char* name : {"2.jpg", "10.jpg", "1.mov", "1.jpeg", ".3.jpg", "4.JPG", "5.png",
                             "6.jpg.partial", "7.MOV"}) {
        touch(dir.filePath(name));
    }
    ASSERT_TRUE(dir.mkdir("8.jpg"));
    EXPECT_EQ(names(store_->items()), (QStringList{"1.mov", "10.jpg", "2.jpg"}));
    EXPECT_EQ(names(store_->images()), (QStringList{"10.jpg", "2.jpg"}));
    EXPECT_EQ(store_->items().first(), dir.filePath("1.mov"));
}

TEST_F(BackgroundStoreTest, AnUnreadableDirectoryListsNothing) {
    touch(QDir(store_->directory()).filePath("1.jpg"));
    ASSERT_TRUE(QDir(store_->directory()).removeRecursively());
    EXPECT_TRUE(store_->items().isEmpty());
    EXPECT_TRUE(store_->images().isEmpty());
}

TEST_F(BackgroundStoreTest, StillOfAVideoIsItsPoster) {
    EXPECT_EQ(BackgroundStore::still("/b/1700000000000.mov"), "/b/1700000000000.jpeg");
    EXPECT_EQ(BackgroundStore::still("/b/1700000000000.jpg"), "/b/1700000000000.jpg");
    EXPECT_EQ(BackgroundStore::still("/b/x.MOV"), "/b/x.MOV");
}

TEST_F(BackgroundStoreTest, ALandscapePhotoIsStoredAsItsCentreBand) {
    // Red and blue bands at top and bottom lie in the part that aspect-fill cuts away.
    QImage photo = fakes::bandedPicture(4000, 3000, {{0.1, red}, {0.8, green}, {0.1, blue}});
    photo.setPixelColor(0, 0, white);
    for (int y = 0; y < 3000; ++y) {
        for (int x = 1000; x < 1100; ++x)
            photo.setPixelColor(x, y, white);
    }
    ASSERT_TRUE(fakes::writeJpeg(photo, sourcePath("photo.jpg")));

    const QDateTime before = QDateTime::currentDateTimeUtc();
    auto added = store_->add(sourcePath("photo.jpg"));
    ASSERT_TRUE(added) << added.error().description.toStdString();
    const QString name = QFileInfo(*added).fileName();
    ASSERT_TRUE(name.endsWith(".jpg"));
    const qint64 stamp = name.chopped(4).toLongLong();
    EXPECT_GE(stamp, before.toMSecsSinceEpoch());
    EXPECT_LE(stamp, QDateTime::currentMSecsSinceEpoch());
    EXPECT_EQ(QFileInfo(*added).absolutePath(), store_->directory());

    QImageReader reader(*added);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage stored = reader.read();
    ASSERT_EQ(stored.size(), QSize(1920, 1080));
    for (int y : {0, 540, 1079}) {
        EXPECT_TRUE(near(colourAt(stored, 960, y), green)) << y;
        EXPECT_TRUE(near(colourAt(stored, 0, y), green)) << y;
    }
    // x 1000…1100 of 4000 lands at 480…528 of 1920.
    EXPECT_TRUE(near(colourAt(stored, 504, 540), white));
    EXPECT_TRUE(near(colourAt(stored, 470, 540), green));
    EXPECT_EQ(filesInLibrary(), QStringList{name});
}

TEST_F(BackgroundStoreTest, APortraitPhotoIsTurnedUprightAndCroppedToFill) {
    const QImage upright =
        fakes::bandedPicture(900, 1200, {{1 / 3.0, red}, {1 / 3.0, green}, {1 / 3.0, blue}});
    ASSERT_TRUE(fakes::writeJpeg(upright, sourcePath("portrait.jpg"), 1));
    ASSERT_EQ(QImageReader(sourcePath("portrait.jpg")).size(), QSize(1200, 900));

    auto added = store_->add(sourcePath("portrait.jpg"));
    ASSERT_TRUE(added) << added.error().description.toStdString();
    const QImage stored(*added);
    ASSERT_EQ(stored.size(), QSize(1920, 1080));
    // 900 × 1200 fills as 1920 × 2560; the middle 1080 rows are 0.29…0.71 of the height.
    EXPECT_TRUE(near(colourAt(stored, 960, 20), red));
    EXPECT_TRUE(near(colourAt(stored, 960, 540), green));
    EXPECT_TRUE(near(colourAt(stored, 960, 1060), blue));
    EXPECT_TRUE(near(colourAt(stored, 10, 540), green));
    EXPECT_TRUE(near(colourAt(stored, 1910, 540), green));
}

TEST_F(BackgroundStoreTest, ASmallPictureIsEnlargedToFill) {
    const QImage small = fakes::bandedPicture(160, 90, {{0.5, red}, {0.5, blue}});
    ASSERT_TRUE(small.save(sourcePath("small.png")));
    auto added = store_->add(sourcePath("small.png"));
    ASSERT_TRUE(added);
    const QImage stored(*added);
    ASSERT_EQ(stored.size(), QSize(1920, 1080));
    EXPECT_TRUE(near(colourAt(stored, 960, 100), red));
    EXPECT_TRUE(near(colourAt(stored, 960, 1000), blue));
}

TEST_F(BackgroundStoreTest, AFileThatIsNotAnImageFailsAndLeavesNothing) {
    touch(sourcePath("notes.jpg"), "these are not pixels");
    touch(sourcePath("empty.png"), "");
    for (const char* name : {"notes.jpg", "empty.png", "missing.jpg"}) {
        auto added = store_->add(sourcePath(name));
        ASSERT_FALSE(added) << name;
        EXPECT_EQ(added.error().kind, LibraryError::Kind::corruptFile);
        EXPECT_EQ(added.error().description,
                  "A fájl nem nyitható meg, mert sérült vagy nem megfelelő formátumú.");
    }
    EXPECT_TRUE(filesInLibrary().isEmpty());
}

TEST_F(BackgroundStoreTest, AHugePhotoIsDecodedAtReducedSize) {
    // 20 000 × 20 000 would take 1.6 GB decoded whole, beyond the decoder's memory limit.
    ASSERT_TRUE(fakes::writeHugeGreyJpeg(sourcePath("huge.jpg"), 20000, 20000));
    ASSERT_EQ(QImageReader(sourcePath("huge.jpg")).size(), QSize(20000, 20000));
    auto added = store_->add(sourcePath("huge.jpg"));
    ASSERT_TRUE(added) << added.error().description.toStdString();
    const QImage stored(*added);
    ASSERT_EQ(stored.size(), QSize(1920, 1080));
    EXPECT_TRUE(near(colourAt(stored, 960, 540), QColor(128, 128, 128), 4));
    EXPECT_TRUE(near(colourAt(stored, 0, 0), QColor(128, 128, 128), 4));
}

TEST_F(BackgroundStoreTest, ImportsInTheSameMillisecondGetDistinctNames) {
    ASSERT_TRUE(fakes::bandedPicture(64, 36, {{1, green}}).save(sourcePath("a.png")));
    // Names already taken for the coming moments must be skipped, not overwritten.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QDir dir(store_->directory());
    for (qint64 ms = now; ms < now + 300; ++ms)
        touch(dir.filePath(QString::number(ms) + ".jpg"));

    QStringList added;
    for (int i = 0; i < 3; ++i) {
        auto path = store_->add(sourcePath("a.png"));
        ASSERT_TRUE(path);
        added.append(QFileInfo(*path).fileName());
    }
    EXPECT_GE(added[0].chopped(4).toLongLong(), now + 300);
    EXPECT_LT(added[0].chopped(4).toLongLong(), added[1].chopped(4).toLongLong());
    EXPECT_LT(added[1].chopped(4).toLongLong(), added[2].chopped(4).toLongLong());
    EXPECT_EQ(store_->images().size(), 303);
    QFile taken(dir.filePath(QString::number(now) + ".jpg"));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), "x");
}

TEST_F(BackgroundStoreTest, TrashingAVideoTakesItsPosterToo) {
    const QDir dir(store_->directory());
    touch(dir.filePath("1.mov"));
    touch(dir.filePath("1.jpeg"));
    touch(dir.filePath("2.jpg"));
    EXPECT_TRUE(store_->trash(dir.filePath("1.mov")));
    EXPECT_EQ(names(store_->items()), QStringList{"2.jpg"});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("1.jpeg")));
    EXPECT_TRUE(QFileInfo::exists(root_.filePath("data/Trash/files/1.mov")));

    EXPECT_TRUE(store_->trash(dir.filePath("2.jpg")));
    EXPECT_TRUE(store_->items().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(root_.filePath("data/Trash/files/2.jpg")));
}

TEST_F(BackgroundStoreTest, AStillWhoseTrashMoveFailsStaysListed) {
    const QDir dir(store_->directory());
    touch(dir.filePath("2.jpg"));
    ASSERT_TRUE(QDir().mkpath(root_.filePath("data")));
    touch(root_.filePath("data/Trash"));
    const auto trashed = store_->trash(dir.filePath("2.jpg"));
    ASSERT_FALSE(trashed);
    EXPECT_EQ(trashed.error().kind, LibraryError::Kind::fileSystem);
    EXPECT_EQ(names(store_->items()), QStringList{"2.jpg"});

    touch(dir.filePath("3.mov"));
    touch(dir.filePath("3.jpeg"));
    EXPECT_FALSE(store_->trash(dir.filePath("3.mov")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("3.jpeg")));
}

TEST_F(BackgroundStoreTest, LoadFillsTheOutputAndGivesNoneOnFailure) {
    ASSERT_TRUE(fakes::bandedPicture(1280, 720, {{1, blue}}).save(sourcePath("b.png")));
    const auto loaded = BackgroundStore::load(sourcePath("b.png"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->extent(), (Rect{0, 0, 1920, 1080}));
    const QImage bitmap = RenderContext::renderBitmap(*loaded, Rect{0, 0, 1920, 1080});
    EXPECT_TRUE(near(colourAt(bitmap, 1919, 0), blue, 2));

    touch(sourcePath("bad.jpg"), "nope");
    EXPECT_FALSE(BackgroundStore::load(sourcePath("bad.jpg")));
    EXPECT_FALSE(BackgroundStore::load(sourcePath("absent.jpg")));
}

// A 1920 × 1080 still: left half red, right half blue, a green stripe at the centre.
Image splitStill() {
    QImage bitmap(1920, 1080, QImage::Format_RGB32);
    bitmap.fill(red);
    for (int y = 0; y < 1080; ++y) {
        for (int x = 960; x < 1920; ++x)
            bitmap.setPixelColor(x, y, blue);
        for (int x = 950; x < 970; ++x)
            bitmap.setPixelColor(x, y, green);
    }
    return Image::fromBitmap(bitmap);
}

QImage rendered(const Image& image) {
    return RenderContext::renderBitmap(image, Rect{0, 0, 1920, 1080});
}

TEST_F(BackgroundStoreTest, PreparedWithNothingToDoIsTheVeryImage) {
    const Image still = splitStill();
    EXPECT_TRUE(BackgroundStore::prepared(still, 0, Framing()).isSameAs(still));
    EXPECT_TRUE(BackgroundStore::prepared(still, -1, Framing(1, 0.5, -0.5)).isSameAs(still));
}

TEST_F(BackgroundStoreTest, PreparedAppliesTheFramingAndRendersIntoPixels) {
    const Image still = splitStill();
    const Image framed = BackgroundStore::prepared(still, 0, Framing(2, 1, 0));
    EXPECT_FALSE(framed.isSameAs(still));
    EXPECT_EQ(framed.extent(), (Rect{0, 0, 1920, 1080}));
    // Magnified twice with its left edge kept: the centre stripe reaches the right edge.
    const QImage bitmap = rendered(framed);
    EXPECT_TRUE(near(colourAt(bitmap, 10, 540), red, 2));
    EXPECT_TRUE(near(colourAt(bitmap, 1800, 540), red, 2));
    EXPECT_TRUE(near(colourAt(bitmap, 1915, 540), green, 2));
}

TEST_F(BackgroundStoreTest, PreparedBlurIsCappedAtOne) {
    const Image still = splitStill();
    const QImage one = rendered(BackgroundStore::prepared(still, 1, Framing()));
    const QImage two = rendered(BackgroundStore::prepared(still, 2, Framing()));
    const QImage half = rendered(BackgroundStore::prepared(still, 0.5, Framing()));
    EXPECT_EQ(one, two);
    EXPECT_NE(one, half);
    // Sigma 60 mixes the halves across the seam, and the clamped edges stay opaque.
    const QColor seam = colourAt(one, 960, 540);
    EXPECT_GT(seam.red(), 60);
    EXPECT_GT(seam.blue(), 60);
    EXPECT_EQ(colourAt(one, 0, 0).alpha(), 255);
    EXPECT_TRUE(near(colourAt(one, 0, 540), red, 4));
}

TEST_F(BackgroundStoreTest, PreparedMayRunOnSeveralThreadsAtOnce) {
    const Image still = splitStill();
    QImage results[2];
    std::thread other([&] { results[0] = rendered(BackgroundStore::prepared(still, 0.3, {})); });
    results[1] = rendered(BackgroundStore::prepared(still, 0.3, {}));
    other.join();
    EXPECT_FALSE(results[0].isNull());
    EXPECT_EQ(results[0], results[1]);
}

}  // namespace
}  // namespace tavorix
