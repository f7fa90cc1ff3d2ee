/*
 * Checks how opening a clip library takes in movies that its index does not list. Each test lays
 * out a folder by hand, with an index, movies and stray files, then opens the store and looks at
 * the list, the saved index and the log. The file's name supplies the id, its modification time
 * supplies the date and the clip's name, and the movie itself supplies the duration, so tests set
 * the file time before opening. A last case makes a save fail and shows that the same path
 * recovers the movie.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "fakes/NumberedMovie.h"
#include "library/ClipIndex.h"
#include "library/ClipName.h"
#include "library/ClipPrinting.h"
#include "library/ClipStore.h"
#include "library/QtPrinting.h"
#include "support/LogLines.h"
#include "support/TestFiles.h"

namespace tavorix {
namespace {

using testing::LogLines;
using testing::readFile;
using testing::writeFile;

// The one clip the index lists in these tests.
Clip listedClip() {
    // Dated 1 May 2025, so that tests can place an orphan on either side of it: one from June 2025
    // goes before it and one from January 2024 after it.
    Clip clip;
    clip.id = QUuid::fromString(QLatin1String("11111111-1111-1111-1111-111111111111"));
    clip.name = "listed";
    clip.created = QDateTime(QDate(2025, 5, 1), QTime(9, 30), Qt::UTC);
    clip.duration = 20;
    return clip;
}

// Opened for reading and writing because that does not truncate the movie. A failed assertion here
// ends just this helper; the calling test is marked as failed but runs on.
void setFileTime(const QString& path, const QDateTime& time) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// The hour has no leading zero but the minute has two digits, as 9:07 shows. Only the moment's own
// date and time appear, and the year is left out.
TEST(ClipNameTest, NamesARecordingByItsMomentInHungarian) {
    const struct {
        QDateTime moment;
        const char* name;
    } cases[] = {
        {QDateTime(QDate(2026, 3, 3), QTime(14, 5)), "Felvétel – márc. 3. 14:05"},
        {QDateTime(QDate(2025, 12, 24), QTime(9, 30)), "Felvétel – dec. 24. 9:30"},
        {QDateTime(QDate(2026, 3, 5), QTime(9, 7)), "Felvétel – márc. 5. 9:07"},
        {QDateTime(QDate(2026, 12, 30), QTime(21, 45)), "Felvétel – dec. 30. 21:45"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClipName::forRecording(c.moment), QString::fromUtf8(c.name));
}

// Makes the library folder but does not open it, so each test can arrange the files first.
class ClipAdoptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        library_ = root_.filePath("Clips");
        ASSERT_TRUE(QDir().mkpath(library_));
    }
    QString inLibrary(const QString& name) const { return QDir(library_).filePath(name); }

    QTemporaryDir root_;
    QString library_;
};

TEST_F(ClipAdoptionTest, AdoptsAReadableMovieTheIndexDoesNotListAndSavesTheIndex) {
    const Clip listed = listedClip();
    writeFile(inLibrary("index.json"), *ClipIndex::encode({listed}));
    // Not a movie on purpose: a listed clip needs its file to exist, and an attempt to read this
    // one would show up in the log check below.
    writeFile(inLibrary(listed.idText() + ".mov"), "listed, never looked into");

    const QString orphanId = "6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB";
    ASSERT_TRUE(fakes::NumberedMovie::regular(60).write(inLibrary(orphanId + ".mov")));
    // Later than the listed clip, so the orphan goes first. The 250 ms check that the file time is
    // kept finer than whole seconds.
    const QDateTime moved(QDate(2025, 6, 1), QTime(14, 5, 7, 250), Qt::UTC);
    setFileTime(inLibrary(orphanId + ".mov"), moved);
    // Not canonical ids: none of these is the library's.
    for (const char* name : {"6f1c2a4e-9b3d-4c5e-8a7f-0123456789ab.mov", "holiday.mov"})
        ASSERT_TRUE(QFile::copy(inLibrary(orphanId + ".mov"), inLibrary(name)));
    // Has a proper id but no readable movie, so it is the one file here that is tried and given
    // up.
    const QString unreadable = "22222222-2222-2222-2222-222222222222.mov";
    writeFile(inLibrary(unreadable), "not a movie");

    LogLines log;
    auto store = ClipStore::open(library_);
    ASSERT_TRUE(store) << store.error().description.toStdString();
    const auto& clips = store.value()->clips();
    ASSERT_EQ(clips.size(), 2u);
    const Clip& adopted = clips[0];
    EXPECT_EQ(adopted.idText(), orphanId);
    EXPECT_EQ(adopted.name, ClipName::forRecording(moved));
    EXPECT_EQ(adopted.created, moved);
    // 60 frames at 30 a second.
    EXPECT_NEAR(adopted.duration, 2.0, 1e-6);
    // An adopted clip gets definite values, no background and a zoom of 1, rather than absent
    // ones.
    EXPECT_EQ(adopted.hasBackground, false);
    EXPECT_EQ(adopted.zoom, 1);
    EXPECT_FALSE(adopted.backgroundImage);
    // The listed clip keeps its 20 s from the index although its file holds no movie.
    EXPECT_EQ(clips[1], listed);

    const auto index = ClipIndex::decode(readFile(inLibrary("index.json")));
    ASSERT_TRUE(index);
    EXPECT_EQ(*index, clips);
    // One line only: the copies with names that are not canonical ids are passed over silently,
    // and the listed file is not looked into.
    EXPECT_EQ(log.taken(),
              std::vector<QString>{"Tavorix: a klip nem olvasható: " + unreadable +
                                   ": A fájl nem nyitható meg, mert sérült vagy nem megfelelő "
                                   "formátumú."});
    EXPECT_EQ(readFile(inLibrary(unreadable)), "not a movie");

    auto again = ClipStore::open(library_);
    ASSERT_TRUE(again);
    // The saved index now lists the orphan, so the second opening gives the same two clips and
    // does not adopt it twice.
    EXPECT_EQ(again.value()->clips(), clips);
}

// Adopted clips are placed by date, not simply put in front.
TEST_F(ClipAdoptionTest, AnOrphanOlderThanTheListedClipsGoesAfterThem) {
    const Clip listed = listedClip();
    writeFile(inLibrary("index.json"), *ClipIndex::encode({listed}));
    writeFile(inLibrary(listed.idText() + ".mov"), "m");
    const QString orphan = inLibrary("33333333-3333-3333-3333-333333333333.mov");
    ASSERT_TRUE(fakes::NumberedMovie::regular(30).write(orphan));
    setFileTime(orphan, QDateTime(QDate(2024, 1, 2), QTime(8, 0), Qt::UTC));

    auto store = ClipStore::open(library_);
    ASSERT_TRUE(store);
    ASSERT_EQ(store.value()->clips().size(), 2u);
    EXPECT_EQ(store.value()->clips()[0], listed);
    EXPECT_EQ(store.value()->clips()[1].idText(), "33333333-3333-3333-3333-333333333333");
}

TEST_F(ClipAdoptionTest, AMovieLeftBehindByAFailedSaveComesBackAtTheNextOpening) {
    auto store = ClipStore::open(library_);
    ASSERT_TRUE(store);
    // A folder at the index's name makes the save fail. It must come after the opening, which
    // would otherwise set the folder aside.
    ASSERT_TRUE(QDir().mkpath(inLibrary("index.json")));
    const QString source = root_.filePath("take.mov");
    ASSERT_TRUE(fakes::NumberedMovie::regular(45).write(source));
    auto added = store.value()->add(source, {.name = "take", .duration = 1.5});
    // The save comes after the move, so the movie is already in the library without a record.
    ASSERT_FALSE(added);
    ASSERT_TRUE(QDir(inLibrary("index.json")).removeRecursively());

    auto reopened = ClipStore::open(library_);
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened.value()->clips().size(), 1u);
    // The id survives because the movie's file name carries it; the name given to `add` has no
    // such place to survive in.
    EXPECT_EQ(reopened.value()->clips()[0].id, store.value()->clips()[0].id);
    EXPECT_NEAR(reopened.value()->clips()[0].duration, 1.5, 1e-6);
    EXPECT_TRUE(QFileInfo(inLibrary("index.json")).isFile());
}

}  // namespace
}  // namespace tavorix
