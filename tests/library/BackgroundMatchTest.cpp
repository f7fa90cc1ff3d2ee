#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "fakes/TestMovies.h"
#include "fakes/TestPictures.h"
#include "library/BackgroundStore.h"
#include "library/EdgeSignature.h"
#include "library/QtPrinting.h"

namespace tavorix {
namespace {

// A 1920 × 1080 background with a different colour in each band of its borders.
QImage background(int seed) {
    QImage picture(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&picture);
    for (int band = 0; band < 6; ++band) {
        const QColor colour = QColor::fromHsv((seed * 97 + band * 53) % 360, 200, 80 + band * 30);
        painter.fillRect(0, band * 180, 1920, 180, colour);
    }
    return picture;
}

// A recording over that background: the background scaled to 320 × 180 with a person-sized
// blob in the middle, as the camera side would composite it.
QImage recordedFrame(const QImage& behind) {
    QImage frame = behind.scaled(320, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&frame);
    painter.setBrush(QColor(230, 190, 160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(110, 30, 100, 150));
    return frame;
}

class BackgroundMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        for (int i = 0; i < 3; ++i) {
            stills_.append(root_.filePath(QStringLiteral("%1.jpg").arg(1000 + i)));
            ASSERT_TRUE(background(i).save(stills_.last(), "jpeg", 90));
        }
        movie_ = root_.filePath("clip.mov");
        fakes::TestMovie movie;
        movie.frames = 30;
        const QImage frame = recordedFrame(background(1));
        movie.draw = [frame](int) { return fakes::bufferOf(frame); };
        ASSERT_TRUE(movie.write(movie_));
    }

    QTemporaryDir root_;
    QStringList stills_;
    QString movie_;
};

TEST_F(BackgroundMatchTest, FindsTheStillBehindTheRecording) {
    EXPECT_EQ(BackgroundStore::match(movie_, 0.5, stills_).result(), stills_[1]);
    const auto recognition = BackgroundStore::recognise(movie_, 0.5, stills_);
    ASSERT_TRUE(recognition);
    ASSERT_EQ(recognition->scores.size(), 3u);
    EXPECT_LT(*recognition->scores[1], 14);
    EXPECT_GE(*recognition->scores[0], 14);
    EXPECT_GE(*recognition->scores[2], 14);
    EXPECT_EQ(recognition->best, 1);
}

TEST_F(BackgroundMatchTest, NoCandidatesOrOnlyDistantOnesGiveNone) {
    EXPECT_EQ(BackgroundStore::match(movie_, 0.5, {}).result(), std::nullopt);
    EXPECT_EQ(BackgroundStore::match(movie_, 0.5, {stills_[0], stills_[2]}).result(), std::nullopt);
}

TEST_F(BackgroundMatchTest, TheEarliestOfEqualCandidatesWins) {
    const QString copy = root_.filePath("copy.jpg");
    ASSERT_TRUE(QFile::copy(stills_[1], copy));
    EXPECT_EQ(BackgroundStore::match(movie_, 0.5, {stills_[0], copy, stills_[1]}).result(), copy);
}

TEST_F(BackgroundMatchTest, UnreadableCandidatesArePassedOver) {
    const QString broken = root_.filePath("broken.jpg");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const QStringList candidates{broken, root_.filePath("gone.jpg"), stills_[1]};
    const auto recognition = BackgroundStore::recognise(movie_, 0.5, candidates);
    ASSERT_TRUE(recognition);
    EXPECT_FALSE(recognition->scores[0]);
    EXPECT_FALSE(recognition->scores[1]);
    EXPECT_EQ(recognition->best, 2);
}

TEST_F(BackgroundMatchTest, AMovieWithoutFramesGivesNone) {
    EXPECT_EQ(BackgroundStore::match(root_.filePath("missing.mov"), 0.5, stills_).result(),
              std::nullopt);
    EXPECT_FALSE(BackgroundStore::recognise(stills_[0], 0.5, stills_));
}

TEST(EdgeSignatureTest, TakesTheBorderColumnsOfTheTopTwelveRows) {
    // Columns 0–3 red, 28–31 blue, the middle green; rows 12–17 white.
    QImage small(32, 18, QImage::Format_RGB32);
    small.fill(QColor(0, 255, 0));
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (y >= 12)
                small.setPixelColor(x, y, Qt::white);
            else if (x < 4)
                small.setPixelColor(x, y, QColor(255, 0, 0));
            else if (x >= 28)
                small.setPixelColor(x, y, QColor(0, 0, 255));
        }
    }
    const auto signature = EdgeSignature::of(Image::fromBitmap(small));
    ASSERT_TRUE(signature);
    const auto& bytes = signature->bytes();
    for (int row = 0; row < 12; ++row) {
        for (int column = 0; column < 8; ++column) {
            const std::size_t at = std::size_t(row * 24 + column * 3);
            const bool left = column < 4;
            EXPECT_EQ(bytes[at + 0], left ? 255 : 0) << row << " " << column;
            EXPECT_EQ(bytes[at + 1], 0) << row << " " << column;
            EXPECT_EQ(bytes[at + 2], left ? 0 : 255) << row << " " << column;
        }
    }
    EXPECT_EQ(signature->score(*signature), 0);
}

TEST(EdgeSignatureTest, ScoreIsTheMeanAbsoluteDifference) {
    QImage grey(64, 36, QImage::Format_RGB32);
    grey.fill(QColor(100, 100, 100));
    QImage lighter(64, 36, QImage::Format_RGB32);
    lighter.fill(QColor(121, 100, 100));
    const auto a = EdgeSignature::of(Image::fromBitmap(grey));
    const auto b = EdgeSignature::of(Image::fromBitmap(lighter));
    ASSERT_TRUE(a && b);
    EXPECT_DOUBLE_EQ(a->score(*b), 7);
    EXPECT_FALSE(EdgeSignature::of(Image()));
}

}  // namespace
}  // namespace tavorix
