/*
 * Round-trip checks of the FFmpeg movie classes: each test writes a small movie into a temporary
 * folder, opens it and compares what is read back. The frames carry their own number in the
 * picture, so order, loss and duplication show up by reading that number rather than by comparing
 * pixels. Opening yields the track's description; from there a test either steps a reader to its
 * end or asks for a single still at a time. Later tests feed in unsupported, unreadable, shortened
 * and damaged files to separate a refusal to open, a failure while reading and a plain early end.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "fakes/NumberedMovie.h"
#include "playback/FFmpegMovie.h"
#include "playback/FFmpegMovieReader.h"
#include "playback/FFmpegMovieWriter.h"

namespace tavorix {
namespace {

using fakes::NumberedMovie;
using fakes::readNumber;

// A new fixture, and so a new folder, is made for each test, which is why file names may repeat
// between tests.
class FFmpegMovieTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // Reports the error text and returns null instead of using a fatal assertion, which cannot be
    // used in a function that returns a value. Callers therefore have to check the pointer before
    // going on.
    std::shared_ptr<FFmpegMovie> open(const QString& file) {
        auto opened = FFmpegMovie::open(file);
        if (!opened) {
            ADD_FAILURE() << opened.error().description.toStdString();
            return nullptr;
        }
        return *opened;
    }

    QTemporaryDir dir;
};

TEST_F(FFmpegMovieTest, ReadsEveryFrameBackInOrderWithItsTime) {
    const QString file = path("count.mov");
    ASSERT_TRUE(NumberedMovie::regular(45).write(file));
    auto movie = open(file);
    ASSERT_TRUE(movie);
    EXPECT_DOUBLE_EQ(movie->track().start, 0.0);
    // 45 frames at 30 per second last 1.5 s, so the duration includes the showing time of the last
    // frame, which starts at 44/30 s.
    EXPECT_DOUBLE_EQ(movie->track().duration, 1.5);
    EXPECT_EQ(movie->track().width, 320);
    EXPECT_EQ(movie->track().height, 180);
    EXPECT_EQ(movie->track().rotation, 0);

    auto made = movie->makeReader();
    ASSERT_TRUE(made);
    // The first star unwraps the result, the second the pointer in it; `made` keeps owning the
    // reader and must outlive this reference.
    auto& reader = **made;
    for (int i = 0; i < 45; ++i) {
        auto frame = reader.next();
        ASSERT_TRUE(frame) << "frame " << i;
        EXPECT_NEAR(frame->time, i / 30.0, 1e-4);
        EXPECT_EQ(readNumber(frame->pixels), i);
        EXPECT_EQ(frame->pixels.width(), 320);
        EXPECT_EQ(frame->pixels.format(), PixelBuffer::Format::BGRA8);
    }
    // An empty result means either the end or an error; only failure() tells the two apart, so
    // both are checked.
    EXPECT_FALSE(reader.next());
    EXPECT_FALSE(reader.failure());
}

TEST_F(FFmpegMovieTest, TheTrackEndsWhereTheWriterWasToldAlsoWithReorderedFrames) {
    // Frames at 30 fps; the encoder either takes each frame as it comes or reorders them
    // (B-frames), so that a packet is decoded before it is shown. With 55 frames the last packet
    // in decode order is not the last one shown.
    const struct {
        // Each case is latency mode, frames written, end given to finish() and frames expected
        // back. An end of 2.5 s holds the last of 60 frames for longer without adding any. An end
        // of 59/30 s falls exactly where frame 59 would begin, so that frame has no showing time
        // and 59 come back.
        bool lowLatency;
        int count;
        double end;
        int frames;  // read back
    } cases[] = {{true, 60, 2.0, 60},       {false, 60, 2.0, 60}, {false, 55, 55 / 30.0, 55},
                 {true, 60, 2.5, 60},       {false, 60, 2.5, 60}, {false, 55, 2.5, 55},
                 {false, 60, 59 / 30.0, 59}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "low latency " << c.lowLatency << ", " << c.count
                                          << " frames, end " << c.end);
        const QString file = path("written.mov");
        MovieWriter::Settings settings;
        settings.width = 320;
        settings.height = 180;
        settings.averageBitRate = 2'000'000;
        settings.sessionStart = MediaTime::make(0, 30);
        settings.preset = "veryfast";
        settings.lowLatency = c.lowLatency;
        {
            // The inner scope destroys the writer before the file is opened for reading and before
            // the next case writes to the same path.
            auto made = FFmpegMovieWriter::create(file, settings);
            ASSERT_TRUE(made);
            auto& writer = **made;
            for (int i = 0; i < c.count; ++i) {
                ASSERT_TRUE(
                    writer.append(fakes::numberedFrame(320, 180, i), MediaTime::make(i, 30)));
            }
            // A timescale of 600 is a multiple of 30, so ends on a frame boundary are exact: 55/30
            // s is 1100/600.
            ASSERT_TRUE(writer.finish(MediaTime::fromSeconds(c.end, 600)));
        }
        auto movie = open(file);
        ASSERT_TRUE(movie);
        EXPECT_NEAR(movie->track().duration, c.end, 1e-3);
        auto reader = *movie->makeReader();
        int count = 0;
        while (auto frame = reader->next()) {
            // Comparing with the running count proves display order, also where the encoder stored
            // the packets in another order.
            EXPECT_EQ(readNumber(frame->pixels), count);
            ++count;
        }
        EXPECT_EQ(count, c.frames);
    }
}

TEST_F(FFmpegMovieTest, KeepsTheTimesOfAVariableFrameRate) {
    NumberedMovie movie;
    movie.times = {0.0, 0.01, 0.1, 0.5, 0.51, 1.2, 1.25};
    // The end gives the last frame its length: shown from 1.25 s to 1.3 s, it lasts 0.05 s. The
    // gaps between the other frames run from 0.01 s to 0.69 s.
    movie.end = 1.3;
    const QString file = path("vfr.mov");
    ASSERT_TRUE(movie.write(file));
    auto opened = open(file);
    ASSERT_TRUE(opened);
    EXPECT_NEAR(opened->track().duration, 1.3, 1e-4);
    auto reader = *opened->makeReader();
    for (std::size_t i = 0; i < movie.times.size(); ++i) {
        auto frame = reader->next();
        ASSERT_TRUE(frame);
        EXPECT_NEAR(frame->time, movie.times[i], 1e-4);
        EXPECT_EQ(readNumber(frame->pixels), int(i));
    }
    EXPECT_FALSE(reader->next());
}

TEST_F(FFmpegMovieTest, ReportsATrackThatStartsLate) {
    const QString file = path("late.mov");
    ASSERT_TRUE(NumberedMovie::regular(15, 30, 2.0).write(file));
    auto movie = open(file);
    ASSERT_TRUE(movie);
    // Times are not shifted to zero: the start is reported as 2.0 s, the first frame keeps that
    // time, and the duration counts only the 15 frames, 0.5 s.
    EXPECT_NEAR(movie->track().start, 2.0, 1e-6);
    EXPECT_NEAR(movie->track().duration, 0.5, 1e-6);
    auto reader = *movie->makeReader();
    auto first = reader->next();
    ASSERT_TRUE(first);
    EXPECT_NEAR(first->time, 2.0, 1e-4);
    EXPECT_EQ(readNumber(first->pixels), 0);
}

TEST_F(FFmpegMovieTest, TakesTheFrameShownAtATime) {
    const QString file = path("at.mov");
    ASSERT_TRUE(NumberedMovie::regular(60).write(file));
    auto movie = open(file);
    ASSERT_TRUE(movie);
    // A frame is shown from its own time until the next one's: 0.51 s lies between frame 15 at 0.5
    // s and frame 16 at 0.533 s. One millisecond before 1.0 s still gives 29, so times are not
    // rounded up to the nearest frame. Times before the start or past the end give the first or
    // last frame.
    const struct {
        double seconds;
        int number;
    } cases[] = {{0.0, 0},         {-1.0, 0}, {0.5, 15},  {0.51, 15},
                 {1.0 - 1e-3, 29}, {1.0, 30}, {1.99, 59}, {5.0, 59}};
    for (const auto& c : cases) {
        auto frame = movie->frame(c.seconds);
        ASSERT_TRUE(frame) << c.seconds;
        EXPECT_EQ(readNumber(*frame), c.number) << "at " << c.seconds;
    }
}

TEST_F(FFmpegMovieTest, ScalesATakenFrameToFitWithItsAspectKept) {
    NumberedMovie wide = NumberedMovie::regular(3);
    wide.width = 1920;
    wide.height = 1080;
    const QString file = path("wide.mov");
    ASSERT_TRUE(wide.write(file));
    auto movie = open(file);
    ASSERT_TRUE(movie);
    // The tighter side sets the scale: 480 / 1920 is a quarter, giving 480 x 270. Bounds larger
    // than the picture leave it at its own size, and 100 wide gives a height of 56.25, rounded to
    // 56.
    const struct {
        QSize bounds;
        QSize expected;
    } cases[] = {{{480, 480}, {480, 270}},
                 {{480, 270}, {480, 270}},
                 {{4000, 4000}, {1920, 1080}},
                 {{100, 100}, {100, 56}}};
    for (const auto& c : cases) {
        auto frame = movie->frame(0.0, c.bounds);
        ASSERT_TRUE(frame);
        const auto& pixels = *frame;
        EXPECT_EQ(QSize(pixels.width(), pixels.height()), c.expected);
    }
    EXPECT_EQ(readNumber(*movie->frame(0.0, QSize(480, 480))), 0);
}

TEST_F(FFmpegMovieTest, TurnsARotatedPhoneVideoUpright) {
    const struct {
        int rotation;
        // The index moves on by one for each quarter turn, so turning the wrong way would swap 1
        // and 3 and be noticed.
        int corner;  // where the stored top-left marker is seen upright
    } cases[] = {{0, 0}, {90, 1}, {180, 2}, {270, 3}};
    for (const auto& c : cases) {
        NumberedMovie phone = NumberedMovie::regular(3);
        phone.rotation = c.rotation;
        const QString file = path(QString("phone%1.mov").arg(c.rotation));
        ASSERT_TRUE(phone.write(file));
        auto movie = open(file);
        ASSERT_TRUE(movie);
        EXPECT_EQ(movie->track().rotation, c.rotation);
        EXPECT_EQ(movie->track().width, 320);
        // A turn by 90 or 270 degrees swaps the sides, while the track's width stays the stored
        // one.
        const bool quarter = c.rotation % 180 != 0;
        EXPECT_EQ(movie->track().uprightWidth(), quarter ? 180 : 320);

        // The turned picture is what has to fit: 320 x 180 in a box of 90 gives 90 x 50.6, rounded
        // to 51, and a quarter turn exchanges the two.
        auto frame = movie->frame(0.0, QSize(90, 90));
        ASSERT_TRUE(frame);
        const auto& upright = *frame;
        EXPECT_EQ(upright.width(), quarter ? 51 : 90) << c.rotation;
        EXPECT_EQ(upright.height(), quarter ? 90 : 51) << c.rotation;
        auto full = movie->frame(0.0);
        EXPECT_EQ(fakes::markerCorner(*full), c.corner) << c.rotation;
    }
}

TEST_F(FFmpegMovieTest, APixelFormatTheConverterCannotTakeIsTheUnsupportedFormatError) {
    const QString file = path("packed.nut");
    ASSERT_TRUE(fakes::writeRawVideoMovie(file, "bgr4", 3));
    auto opened = FFmpegMovieReader::open(file, {});
    // Opening succeeds even though no frame can be converted; the error appears with the first
    // next(), so callers must look at failure() there too.
    ASSERT_TRUE(opened) << opened.error().description.toStdString();
    auto& reader = **opened;
    EXPECT_FALSE(reader.next());
    ASSERT_TRUE(reader.failure());
    EXPECT_EQ(reader.failure()->kind, MovieError::Kind::unsupportedFormat);
    EXPECT_EQ(reader.failure()->description, "A film képformátuma nem támogatott.");

    // A format it takes is read.
    ASSERT_TRUE(fakes::writeRawVideoMovie(path("planar.nut"), "yuv422p", 3));
    auto planar = FFmpegMovieReader::open(path("planar.nut"), {});
    ASSERT_TRUE(planar);
    EXPECT_TRUE(planar.value()->next());
}

TEST_F(FFmpegMovieTest, FramesOfATrackWithWidePixelsAreHandedOutInSquarePixels) {
    NumberedMovie stored = NumberedMovie::regular(10);
    stored.width = 240;
    ASSERT_TRUE(stored.write(path("stored.mov")));
    ASSERT_TRUE(fakes::remuxWithPixelAspect(path("stored.mov"), path("wide.mov"), 4, 3));
    auto movie = open(path("wide.mov"));
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->track().width, 240);
    EXPECT_NEAR(movie->track().pixelAspect, 4.0 / 3, 1e-9);
    // 240 stored pixels, each 4/3 as wide as high, cover 320 square ones; `width` keeps the stored
    // count.
    EXPECT_EQ(movie->track().displayWidth(), 320);
    EXPECT_EQ(movie->track().uprightWidth(), 320);

    auto reader = *movie->makeReader();
    const auto first = reader->next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixels.width(), 320);
    EXPECT_EQ(first->pixels.height(), 180);
    // The fit is worked out from the display size: 320 x 180 becomes 160 x 90, whereas the stored
    // 240 x 180 would have given 160 x 120.
    const auto still = movie->frame(0.1, QSize(160, 160));
    ASSERT_TRUE(still);
    EXPECT_EQ(still->width(), 160);
    EXPECT_EQ(still->height(), 90);
}

TEST_F(FFmpegMovieTest, RefusesWhatIsNotAReadableVideo) {
    // Opening for writing is enough to create the empty file; the temporary closes it at the end
    // of the statement.
    QFile(path("empty.mov")).open(QIODevice::WriteOnly);
    {
        QFile garbage(path("garbage.mov"));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        QByteArray bytes(20000, '\0');
        // A fixed formula makes the same bytes in each run, so a failure can be repeated.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) >> 3);
        garbage.write(bytes);
    }
    ASSERT_TRUE(fakes::writeAudioOnlyMovie(path("audio.mov")));
    ASSERT_TRUE(NumberedMovie::regular(30).write(path("cut.mov")));
    // Cutting this file makes it unopenable, unlike the shortened file of the next test, whose
    // index is moved to the front first.
    ASSERT_TRUE(fakes::truncateFile(path("cut.mov"), 0.5));

    for (const char* name : {"empty.mov", "garbage.mov", "audio.mov", "cut.mov"}) {
        auto opened = FFmpegMovie::open(path(name));
        ASSERT_FALSE(opened) << name;
        EXPECT_EQ(opened.error().kind, MovieError::Kind::corruptFile) << name;
        EXPECT_FALSE(opened.error().description.isEmpty());
    }
    auto missing = FFmpegMovie::open(path("missing.mov"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().description, QStringLiteral("A fájl vagy a mappa nem létezik."));
}

TEST_F(FFmpegMovieTest, AMovieCutShortEndsWhereItsDataEnds) {
    ASSERT_TRUE(NumberedMovie::regular(60).write(path("whole.mov")));
    ASSERT_TRUE(fakes::remuxIndexFirst(path("whole.mov"), path("front.mov")));
    ASSERT_TRUE(fakes::truncateFile(path("front.mov"), 0.5));
    auto movie = open(path("front.mov"));
    ASSERT_TRUE(movie);
    // The duration comes from the index, which survived the cut, so it still says 2 s although
    // part of the frames are gone. Callers cannot take it as a promise of frames.
    EXPECT_DOUBLE_EQ(movie->track().duration, 2.0);
    auto reader = *movie->makeReader();
    int count = 0;
    std::optional<int> last;
    while (auto frame = reader->next()) {
        last = readNumber(frame->pixels);
        ++count;
    }
    // How many frames survive depends on how the encoder spread the bytes, so only loose bounds
    // are checked. Missing data has to look like an ordinary end, with no failure set.
    EXPECT_GT(count, 5);
    EXPECT_LT(count, 60);
    EXPECT_FALSE(reader->failure());
    ASSERT_TRUE(last);
    EXPECT_LT(*last, 60);
}

TEST_F(FFmpegMovieTest, ADamagedMovieDecodesWhatItCanWithoutFailing) {
    ASSERT_TRUE(NumberedMovie::regular(60).write(path("damaged.mov")));
    ASSERT_TRUE(fakes::damageFile(path("damaged.mov"), 0.3, 3000));
    auto movie = open(path("damaged.mov"));
    ASSERT_TRUE(movie);
    auto reader = *movie->makeReader();
    int count = 0;
    while (reader->next())
        ++count;
    // Which frames are lost depends on the encoding; the rule is only that something is decoded
    // and nothing is handed out beyond the 60 written.
    EXPECT_GT(count, 0);
    EXPECT_LE(count, 60);
}

}  // namespace
}  // namespace tavorix
