// How the movie writer makes its file, and what a fragmented one holds at each stage.
#include "playback/MovieOutputFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "fakes/NumberedMovie.h"
#include "playback/FFmpegMovie.h"
#include "playback/FFmpegMovieWriter.h"
#include "playback/MovieRemux.h"
#include "support/FileSizeLimit.h"
#include "support/TestFiles.h"

namespace tavorix {
namespace {

// The four-letter names of the file's top-level boxes, in order.
QStringList topBoxes(const QString& path) {
    const QByteArray bytes = testing::readFile(path);
    QStringList boxes;
    // Each box opens with a 4-byte big-endian size, which counts the header itself, and a 4-letter
    // name. A box of size 20 at offset 0 puts the next header at 20.
    for (qsizetype at = 0; at + 8 <= bytes.size();) {
        // The cast to quint8 comes first because char may be signed, and a byte such as 0xF0 would
        // otherwise widen to a huge number.
        const auto byte = [&](qsizetype i) { return quint64(quint8(bytes[at + i])); };
        quint64 size = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        boxes << QString::fromLatin1(bytes.mid(at + 4, 4));
        // A size of 1 means that the real size is the 64-bit number after the name.
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = size << 8 | byte(i);
        }
        // A size of 0 means that the box runs to the end of the file, and a smaller one than the
        // header cannot be stepped over. The name is already listed by then.
        if (size < 8)
            break;
        at += qsizetype(size);
    }
    return boxes;
}

// Exclusive creation makes a taken name an error, so a caller that expects a writer must pass an
// unused path.
MovieWriter::Settings small(MovieWriter::Settings::Layout layout) {
    MovieWriter::Settings settings;
    settings.width = 320;
    settings.height = 180;
    settings.averageBitRate = 2'000'000;
    settings.sessionStart = MediaTime::make(0, 30);
    settings.layout = layout;
    settings.creation = MovieOutputFile::Creation::exclusive;
    return settings;
}

class MovieOutputFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(MovieOutputFileTest, APrivateFileIsNewWithMode0600AndNeverFollowsALink) {
    const struct {
        const char* name;
        std::function<void(const QString&)> before;
        bool made;
    } cases[] = {
        {"nothing there", [](const QString&) {}, true},
        {"a file there", [](const QString& at) { testing::writeFile(at, "earlier"); }, false},
        {"a link planted there", [this](const QString& at) { QFile::link(path("target"), at); },
         false},
    };
    // Numbering the files keeps one case's leftovers from occupying the next one's name.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(testing::writeFile(path("target"), "target"));
        const QString at = path(QString("movie%1.mov").arg(n++));
        c.before(at);
        // Read after the case has set the scene; for the link this reads through to the target's
        // contents.
        const QByteArray before = testing::readFile(at);
        auto writer = FFmpegMovieWriter::create(at, small(MovieWriter::Settings::Layout::plain));
        ASSERT_EQ(bool(writer), c.made);
        if (c.made)
            EXPECT_EQ(testing::modeOf(at), 0600);
        else
            EXPECT_EQ(testing::readFile(at), before);
        // Had the writer followed the link, the damage would show here and not at the link's own
        // name.
        EXPECT_EQ(testing::readFile(path("target")), QByteArray("target"));
    }
}

TEST_F(MovieOutputFileTest, AFragmentedMovieIsPlayableWhileWrittenAndPlainOnceFinished) {
    const QString file = path("recording.mov");
    auto writer = FFmpegMovieWriter::create(file, small(MovieWriter::Settings::Layout::fragmented));
    ASSERT_TRUE(writer);
    for (int i = 0; i < 90; ++i)
        ASSERT_TRUE((*writer)->append(fakes::numberedFrame(320, 180, i), MediaTime::make(i, 30)));
    // As a kill would find it: every fragment of half a second but the last is in the file.
    EXPECT_TRUE(topBoxes(file).contains("moof")) << topBoxes(file).join(' ').toStdString();
    auto midway = remuxToPlainMovie(file, path("midway.mov"));
    ASSERT_TRUE(midway);
    // Ninety frames at 30 per second make 3 s. Losing the last half-second fragment leaves 2.5 s,
    // and 2.4 allows a little slack.
    EXPECT_GE(midway->seconds, 2.4);
    EXPECT_TRUE(midway->created);

    // The end time gives the last frame its length: frame 89 starts at 89/30 s and lasts until
    // 90/30 s.
    ASSERT_TRUE((*writer)->finish(MediaTime::make(90, 30)));
    writer->reset();
    EXPECT_EQ(topBoxes(file).filter("moof"), QStringList());
    EXPECT_TRUE(topBoxes(file).contains("moov"));
    EXPECT_EQ(testing::modeOf(file), 0600);
    EXPECT_FALSE(QFile::exists(path(".recording.mov.plain")));
    auto movie = FFmpegMovie::open(file);
    ASSERT_TRUE(movie);
    EXPECT_NEAR(movie.value()->track().duration, 3.0, 1e-3);
    auto reader = *movie.value()->makeReader();
    int expected = 0;
    while (auto frame = reader->next())
        EXPECT_EQ(fakes::readNumber(frame->pixels), expected++);
    // The loop also ends quietly if the reader stops early, so the count has to be checked by
    // itself.
    EXPECT_EQ(expected, 90);
}

TEST_F(MovieOutputFileTest, AWriteThatFailsIsReportedByTheAppendThatMeetsIt) {
    for (const auto layout :
         {MovieWriter::Settings::Layout::plain, MovieWriter::Settings::Layout::fragmented}) {
        SCOPED_TRACE(int(layout));
        const QString file = path(QString("full%1.mov").arg(int(layout)));
        auto writer = FFmpegMovieWriter::create(file, small(layout));
        ASSERT_TRUE(writer);
        std::optional<int> failedAt;
        {
            // The limit holds for the whole process, so it lives just as long as the appends. It
            // is lifted before the checks report and before the writer is destroyed.
            const testing::FileSizeLimit limit(100'000);
            for (int i = 0; i < 3000 && !failedAt; ++i) {
                // The drawn number wraps at 1000 while the time keeps rising: frame 1000 shows 0
                // at 33.3 s.
                if (!(*writer)->append(fakes::numberedFrame(320, 180, i % 1000),
                                       MediaTime::make(i, 30)))
                    failedAt = i;
            }
        }
        ASSERT_TRUE(failedAt) << "no append failed";
        // A failure this close to the end of the 3000 frames would mean that earlier failed writes
        // had gone unreported.
        EXPECT_LT(*failedAt, 2900);
    }
}

}  // namespace
}  // namespace tavorix
