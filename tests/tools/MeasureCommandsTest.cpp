// The measuring commands on small generated movies whose figures are known exactly.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "ToolRun.h"
#include "base/PixelBuffer.h"
#include "fakes/NumberedMovie.h"
#include "playback/FFmpegMovieReader.h"

namespace tavorix {
namespace {

class MeasureCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root_.isValid()); }
    QString path(const QString& name) const { return root_.filePath(name); }

    QTemporaryDir root_;
};

// A frame of `width` × `height` whose pixel (x, y) has the B, G, R levels colour(x, y).
using Colour = std::function<std::array<int, 3>(int x, int y)>;
PixelBuffer frameOf(int width, int height, const Colour& colour) {
    auto frame = PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto c = colour(x, y);
            uint8_t* p = frame->row(y) + 4 * x;
            p[0] = uint8_t(c[0]);
            p[1] = uint8_t(c[1]);
            p[2] = uint8_t(c[2]);
            p[3] = 255;
        }
    }
    return *frame;
}

// The number printed after "name=" in a line of figures.
std::optional<double> figure(const QString& output, const QString& name) {
    const QRegularExpression number(QString("(?:^| )%1=([-0-9.]+)").arg(name),
                                    QRegularExpression::MultilineOption);
    const auto match = number.match(output);
    return match.hasMatch() ? std::optional(match.captured(1).toDouble()) : std::nullopt;
}

TEST_F(MeasureCommandsTest, FlickerCountsThePairsWithMoreThanOnePercentChangedByMoreThan8Levels) {
    // 100 × 100 grey frames, 12 of them; a frame below changes its first `count` pixels (in
    // raster order) in one channel or in all, and the pairs on both sides of it count or not.
    constexpr int side = 100;
    const struct {
        int frame;
        int count;
        int channel;  // 0 blue, 1 green, 2 red, −1 all three
        int delta;
        bool flickers;
    } changes[] = {
        {3, 200, 0, 50, true},           // 2 % of the pixels, blue alone
        {6, side * side, -1, 8, false},  // every pixel, but by 8 levels only
        {8, 100, 2, 100, false},         // exactly 1 % of the pixels
        {10, 101, 1, -9, true},          // just over 1 %, by 9 levels down
    };
    std::vector<PixelBuffer> frames;
    for (int i = 0; i < 12; ++i) {
        frames.push_back(frameOf(side, side, [&](int x, int y) {
            std::array<int, 3> c{100, 100, 100};
            for (const auto& change : changes) {
                if (change.frame != i || y * side + x >= change.count)
                    continue;
                for (int k = 0; k < 3; ++k) {
                    if (change.channel < 0 || change.channel == k)
                        c[std::size_t(k)] += change.delta;
                }
            }
            return c;
        }));
    }
    ASSERT_TRUE(fakes::writeRawVideoMovie(path("grey.nut"), frames));
    const ToolRun run = runTool({"flicker", path("grey.nut")});
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    EXPECT_EQ(figure(run.output, "flickering"), std::optional(4.0)) << run.output.toStdString();
    EXPECT_EQ(figure(run.output, "pairs"), std::optional(11.0)) << run.output.toStdString();
    // Five pairs change nothing (two of them only by 8 levels), two 1 %, two 1.01 %, two 2 %.
    EXPECT_EQ(figure(run.output, "median"), std::optional(1.0)) << run.output.toStdString();
}

// The room-check's scene, 200 × 120: a room checkered in 2 px cells of two colours (means B, G,
// R = 110, 120, 130, far from flat), a 40 px square seen before the end at (40, 40) and one
// never seen at (120, 40), whose 30 px band around it lies inside the frame.
constexpr int roomWidth = 200, roomHeight = 120;
std::array<int, 3> roomAt(int x, int y) {
    return (x / 2 + y / 2) % 2 ? std::array{90, 100, 110} : std::array{130, 140, 150};
}
bool inSeenSquare(int x, int y) {
    return x >= 40 && x < 80 && y >= 40 && y < 80;
}
bool inNeverSeenSquare(int x, int y) {
    return x >= 120 && x < 160 && y >= 40 && y < 80;
}

TEST_F(MeasureCommandsTest, RoomCheckMeasuresWhatIsShownWhereThePersonStoodAgainstTheRoom) {
    QImage room(roomWidth, roomHeight, QImage::Format_RGB32);
    QImage seen(roomWidth, roomHeight, QImage::Format_Grayscale8);
    for (int y = 0; y < roomHeight; ++y) {
        for (int x = 0; x < roomWidth; ++x) {
            const auto c = roomAt(x, y);
            room.setPixel(x, y, qRgb(c[2], c[1], c[0]));
            seen.scanLine(y)[x] = inSeenSquare(x, y) ? 128 : inNeverSeenSquare(x, y) ? 0 : 255;
        }
    }
    ASSERT_TRUE(room.save(path("room.png")));
    ASSERT_TRUE(seen.save(path("seen.png")));
    const std::array grey{128, 128, 128};
    const struct {
        const char* name;
        Colour shown;
        double seen;       // mean level difference where seen before
        double neverSeen;  // largest channel's mean off the room around it
        double flat;       // per cent of both squares
    } cases[] = {
        {"the room itself", roomAt, 0, 0, 0},
        // |90 − 128| and |130 − 128| make 20 in blue, and so in green and red; red's mean is
        // 128 − 110 = 18 off; the 32 × 32 middle of each square is flat (its 9 × 9 neighbourhood
        // all grey): 64 %.
        {"flat grey over both squares",
         [&](int x, int y) {
             return inSeenSquare(x, y) || inNeverSeenSquare(x, y) ? grey : roomAt(x, y);
         },
         20, 18, 64},
        {"the room 30 levels brighter where never seen",
         [](int x, int y) {
             auto c = roomAt(x, y);
             if (inNeverSeenSquare(x, y)) {
                 for (int& level : c)
                     level += 30;
             }
             return c;
         },
         0, 30, 0},
    };
    for (const auto& shown : cases) {
        SCOPED_TRACE(shown.name);
        // The first frame, before --from, is black and must not count.
        std::vector<PixelBuffer> frames{frameOf(roomWidth, roomHeight, [](int, int) {
            return std::array{0, 0, 0};
        })};
        for (int i = 0; i < 2; ++i)
            frames.push_back(frameOf(roomWidth, roomHeight, shown.shown));
        ASSERT_TRUE(fakes::writeRawVideoMovie(path("shown.nut"), frames));
        const ToolRun run = runTool({"room-check", path("shown.nut"), path("room.png"),
                                     path("seen.png"), "--from", "0.03"});
        ASSERT_EQ(run.status, 0) << run.output.toStdString();
        const std::string output = run.output.toStdString();
        EXPECT_EQ(figure(run.output, "frames"), std::optional(2.0)) << output;
        EXPECT_NEAR(figure(run.output, "seen").value_or(-1), shown.seen, 0.01) << output;
        EXPECT_NEAR(figure(run.output, "in-view").value_or(-1), 0, 0.01) << output;
        EXPECT_NEAR(figure(run.output, "never-seen").value_or(-1), shown.neverSeen, 0.01) << output;
        EXPECT_NEAR(figure(run.output, "flat").value_or(-1), shown.flat, 0.01) << output;
        EXPECT_NEAR(figure(run.output, "room-flat").value_or(-1), 0, 0.01) << output;
    }
}

TEST_F(MeasureCommandsTest, RoomCheckRefusesAMovieOfAnotherSizeThanTheRoom) {
    QImage picture(roomWidth, roomHeight, QImage::Format_Grayscale8);
    picture.fill(128);
    ASSERT_TRUE(picture.save(path("room.png")));
    ASSERT_TRUE(picture.save(path("seen.png")));
    ASSERT_TRUE(fakes::writeRawVideoMovie(path("small.nut"),
                                          {frameOf(roomWidth / 2, roomHeight / 2, [](int, int) {
                                              return std::array{0, 0, 0};
                                          })}));
    const ToolRun run =
        runTool({"room-check", path("small.nut"), path("room.png"), path("seen.png")});
    EXPECT_EQ(run.status, 1) << run.output.toStdString();
}

TEST_F(MeasureCommandsTest, TheWalkMoviesSeenMapTellsWhereItsFramesShowTheRoom) {
    // Without noise and without loss, a frame shows the room to within the map's hiding
    // threshold (8 levels, and one of rounding) wherever the person hides less than that.
    const QString data = QStringLiteral(TAVORIX_TEST_DATA_DIR);
    const ToolRun run = runTool({"motion-movie", data + "/astronaut.png", path("walk.mkv"),
                                 "--motion", "walk", "--room", data + "/garage.png", "--true-room",
                                 path("room.png"), "--seen", path("seen.png"), "--noise", "0"});
    ASSERT_EQ(run.status, 0) << run.output.toStdString();
    const QImage room = QImage(path("room.png")).convertToFormat(QImage::Format_ARGB32);
    const QImage seen = QImage(path("seen.png")).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_EQ(room.size(), QSize(1920, 1080));
    ASSERT_EQ(seen.size(), room.size());
    auto reader = FFmpegMovieReader::open(path("walk.mkv"), {});
    ASSERT_TRUE(reader);
    // Per pixel, the largest channel's difference to the room: its least over the frames, and
    // in the last frame.
    const std::size_t pixels = std::size_t(room.width()) * std::size_t(room.height());
    std::vector<uint8_t> least(pixels, 255), last(pixels, 255);
    int frames = 0;
    while (const auto frame = (*reader)->next()) {
        ASSERT_EQ(frame->pixels.width(), room.width());
        for (int y = 0; y < room.height(); ++y) {
            const uint8_t* p = frame->pixels.row(y);
            const uchar* r = room.constScanLine(y);
            for (int x = 0; x < room.width(); ++x) {
                int difference = 0;
                for (int c = 0; c < 3; ++c)
                    difference = std::max(difference, std::abs(p[4 * x + c] - r[4 * x + c]));
                const std::size_t i = std::size_t(y) * std::size_t(room.width()) + x;
                last[i] = uint8_t(difference);
                least[i] = std::min(least[i], uint8_t(difference));
            }
        }
        ++frames;
    }
    EXPECT_EQ(frames, 240);
    long inView = 0, inViewOff = 0, seenBefore = 0, seenBeforeNever = 0, hidden = 0;
    double hiddenDifference = 0;
    for (int y = 0; y < room.height(); ++y) {
        for (int x = 0; x < room.width(); ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(room.width()) + x;
            const int level = seen.constScanLine(y)[x];
            if (level >= 192) {
                ++inView;
                inViewOff += last[i] > 9;
                continue;
            }
            if (level >= 64) {
                ++seenBefore;
                seenBeforeNever += least[i] > 9;
            }
            ++hidden;
            hiddenDifference += last[i];
        }
    }
    EXPECT_EQ(inViewOff, 0) << "of " << inView << " pixels in view at the end";
    EXPECT_GT(seenBefore, 0);
    EXPECT_EQ(seenBeforeNever, 0) << "of " << seenBefore << " pixels seen before the end";
    // Some of the room stays hidden all along; where the person stands, the last frame shows
    // them, not the room.
    EXPECT_GT(hidden - seenBefore, 0);
    EXPECT_GT(hiddenDifference / double(std::max(hidden, 1L)), 20);
}

}  // namespace
}  // namespace tavorix
