/*
 * Runs the clip store against real folders: opening, adding, renaming and trashing. The usual
 * course is to open a store, change it, compare its list with the index and files on disk, then
 * open a second store on the same folder to see what was really saved. Failures are brought about
 * by putting a file or folder where the store needs the other kind, which also stops a process
 * running as root. The movies are mostly a few plain bytes, because a listed clip's file only has
 * to exist.
 */
#include "library/ClipStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <limits>

#include "library/ClipIndex.h"
#include "library/ClipPrinting.h"
#include "library/QtPrinting.h"
#include "support/TestFiles.h"

namespace tavorix {
namespace {

using testing::readFile;
using testing::writeFile;

// Hidden names are included so that partial files, which begin with a dot, cannot go unnoticed.
// Folders are left out.
QStringList filesIn(const QString& directory) {
    return QDir(directory).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The library folder is only named here, not made, so a test that writes files before the first
// opening must create it itself.
class ClipStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        // The trash lives under the data home; keep it inside the test's folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(root_.filePath("data")));
        library_ = root_.filePath("library");
    }

    // Opens a fresh store on the library folder, also while another is still open, to see what is
    // on disk. A failure is recorded and gives null, so a test that goes on to use the store
    // should check it first.
    std::unique_ptr<ClipStore> open() {
        auto store = ClipStore::open(library_);
        EXPECT_TRUE(store) << (store ? "" : store.error().description.toStdString());
        return store ? std::move(store).value() : nullptr;
    }

    // A movie stand-in outside the library; the store never looks inside it here.
    QString recording(const QString& name, const QByteArray& content = "movie bytes") {
        const QString path = root_.filePath(name);
        writeFile(path, content);
        return path;
    }

    // Gives the background and zoom but leaves the image, blur and framing unset, so that tests
    // can see absent values stay absent.
    static ClipStore::Recording details(const QString& name) {
        return {.name = name, .duration = 12, .hasBackground = false, .zoom = 1.5};
    }

    QString indexPath() const { return QDir(library_).filePath("index.json"); }
    // Follows from the data home set in SetUp: trashed files land in Trash/files below it.
    QString trashFiles() const { return root_.filePath("data/Trash/files"); }

    QTemporaryDir root_;
    QString library_;
};

// A clip for indexes written by hand, where the id must be known beforehand. The date and duration
// are the same each time, so clips differ by id and name.
Clip storedClip(const char* id, const char* name) {
    Clip clip;
    clip.id = QUuid::fromString(QLatin1String(id));
    clip.name = QString::fromUtf8(name);
    clip.created = QDateTime(QDate(2025, 5, 1), QTime(9, 30), Qt::UTC);
    clip.duration = 20;
    return clip;
}

TEST_F(ClipStoreTest, OpensAnEmptyLibraryAndCreatesItsDirectory) {
    // None of the parent folders exists yet, so opening has to make the whole path.
    library_ = root_.filePath("deep/er/Clips");
    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->clips().empty());
    EXPECT_TRUE(QFileInfo(library_).isDir());
    // Opening an empty library saves nothing; the index appears with the first change.
    EXPECT_FALSE(QFileInfo::exists(indexPath()));
}

TEST_F(ClipStoreTest, FailsWhenTheDirectoryCannotBeMade) {
    // A plain file in the middle of the path: no folder can be made below it, whatever the user's
    // rights.
    writeFile(root_.filePath("blocker"), "a file, not a folder");
    auto store = ClipStore::open(root_.filePath("blocker/Clips"));
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().kind, LibraryError::Kind::fileSystem);
    EXPECT_TRUE(store.error().description.startsWith("Nem sikerült létrehozni a mappát: Clips"))
        << store.error().description.toStdString();
}

TEST_F(ClipStoreTest, DefaultDirectoryIsUnderTheUserDataFolder) {
    EXPECT_EQ(ClipStore::defaultDirectory(), root_.filePath("data/Tavorix/Clips"));
}

TEST_F(ClipStoreTest, PathsAreNamedByTheUpperCaseId) {
    auto store = open();
    const Clip clip = storedClip("0a1b2c3d-4e5f-6789-abcd-ef0123456789", "x");
    // The id was given in lower case, so the upper case in both names comes from the store.
    EXPECT_EQ(store->videoPath(clip),
              QDir(library_).filePath("0A1B2C3D-4E5F-6789-ABCD-EF0123456789.mov"));
    EXPECT_EQ(store->thumbnailPath(clip),
              QDir(library_).filePath("0A1B2C3D-4E5F-6789-ABCD-EF0123456789.jpg"));
}

// A record whose movie is missing is left out of the list in memory only. The index on disk keeps
// it, since opening does not save in this case.
TEST_F(ClipStoreTest, DropsClipsWhoseMovieVanishedAndKeepsTheOrder) {
    const std::vector<Clip> stored = {
        storedClip("11111111-1111-1111-1111-111111111111", "first"),
        storedClip("22222222-2222-2222-2222-222222222222", "second"),
        storedClip("33333333-3333-3333-3333-333333333333", "third"),
        storedClip("44444444-4444-4444-4444-444444444444", "fourth"),
    };
    ASSERT_TRUE(QDir().mkpath(library_));
    const QByteArray index = *ClipIndex::encode(stored);
    writeFile(indexPath(), index);
    // The second clip gets no movie, so the gap is in the middle and a change of order would show.
    for (const Clip& clip : {stored[0], stored[2], stored[3]}) {
        writeFile(QDir(library_).filePath(clip.idText() + ".mov"), "m");
    }

    auto store = open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->clips(), (std::vector<Clip>{stored[0], stored[2], stored[3]}));
    EXPECT_EQ(readFile(indexPath()), index);
}

// ClipIndex::decode rejects this index as a whole, but the store rescues the records that can be
// read one by one. The complete original is kept beside the new index, so the rejected record is
// not lost.
TEST_F(ClipStoreTest, ARecordWithoutDurationIsSetAsideAndTheRecordsThatReadStay) {
    ASSERT_TRUE(QDir().mkpath(library_));
    const QByteArray index =
        R"([{"id":"11111111-1111-1111-1111-111111111111","name":"a","created":1,"duration":6},
            {"id":"22222222-2222-2222-2222-222222222222","name":"b","created":2}])";
    writeFile(indexPath(), index);
    // These bytes are no movie and could not be adopted, so the clip found below must come from
    // its record.
    writeFile(QDir(library_).filePath("11111111-1111-1111-1111-111111111111.mov"), "m");
    auto store = open();
    ASSERT_TRUE(store);
    ASSERT_EQ(store->clips().size(), 1u);
    EXPECT_EQ(store->clips()[0].name, "a");
    ASSERT_TRUE(store->damagedIndex());
    EXPECT_TRUE(QFileInfo(*store->damagedIndex()).fileName().startsWith("index.json.damaged-"));
    EXPECT_EQ(readFile(*store->damagedIndex()), index);
    // The index is rewritten at once with the rescued list, not at the next change.
    EXPECT_EQ(ClipIndex::decode(readFile(indexPath())), store->clips());
}

TEST_F(ClipStoreTest, AFolderNamedLikeTheIndexIsSetAside) {
    ASSERT_TRUE(QDir().mkpath(QDir(library_).filePath("index.json")));
    auto store = open();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->damagedIndex());
    // The folder is moved aside as it is, and the name is given to a new plain index.
    EXPECT_TRUE(QFileInfo(*store->damagedIndex()).isDir());
    EXPECT_TRUE(QFileInfo(indexPath()).isFile());
}

TEST_F(ClipStoreTest, RecordsWithoutOptionalMembersOpenWithThoseEmpty) {
    ASSERT_TRUE(QDir().mkpath(library_));
    writeFile(indexPath(),
              R"([{"id":"11111111-1111-1111-1111-111111111111","name":"a","created":1,
                   "duration":6,"hasBackground":true,"backgroundImage":"1.jpg"}])");
    writeFile(QDir(library_).filePath("11111111-1111-1111-1111-111111111111.mov"), "m");
    auto store = open();
    ASSERT_TRUE(store);
    ASSERT_EQ(store->clips().size(), 1u);
    const Clip& clip = store->clips()[0];
    EXPECT_EQ(clip.hasBackground, true);
    EXPECT_EQ(clip.backgroundImage, "1.jpg");
    // Absent members stay absent rather than taking a default such as a zoom of 1.
    EXPECT_FALSE(clip.zoom);
    EXPECT_FALSE(clip.backgroundFraming);
    EXPECT_FALSE(clip.backgroundBlur);
}

TEST_F(ClipStoreTest, AddMovesTheMovieAndPutsTheClipFirst) {
    auto store = open();
    const QString first = recording("first.mov", "first movie");
    const QString second = recording("second.mov", "second movie");
    auto older = store->add(first, details("older"));
    ASSERT_TRUE(older);
    ClipStore::Recording withImage = details("newer");
    withImage.hasBackground = true;
    withImage.backgroundImage = "1700000000000.jpg";
    withImage.backgroundBlur = 0.3;
    withImage.backgroundFraming = Framing(2, 0.5, 0);
    // One millisecond of slack, so that a creation time rounded down still passes the lower bound.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    auto newer = store->add(second, withImage);
    ASSERT_TRUE(newer);

    // The movie is moved, not copied: the source is gone and its bytes are under the clip's path.
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(readFile(store->videoPath(*newer)), "second movie");
    EXPECT_EQ(newer->name, "newer");
    EXPECT_EQ(newer->duration, 12);
    EXPECT_EQ(newer->hasBackground, true);
    EXPECT_EQ(newer->zoom, 1.5);
    EXPECT_EQ(newer->backgroundImage, "1700000000000.jpg");
    EXPECT_EQ(newer->backgroundBlur, 0.3);
    EXPECT_EQ(newer->backgroundFraming, Framing(2, 0.5, 0));
    EXPECT_GE(newer->created, before);
    EXPECT_LE(newer->created, QDateTime::currentDateTimeUtc());
    EXPECT_NE(newer->id, older->id);
    EXPECT_EQ(older->hasBackground, false);
    EXPECT_FALSE(older->backgroundImage);

    // The newest clip comes first in memory, and the index below keeps the same order.
    EXPECT_EQ(store->clips(), (std::vector<Clip>{*newer, *older}));
    const QJsonArray index = QJsonDocument::fromJson(readFile(indexPath())).array();
    ASSERT_EQ(index.size(), 2);
    EXPECT_EQ(index[0].toObject().value("id").toString(), newer->idText());
    EXPECT_EQ(index[0].toObject().value("hasBackground"), QJsonValue(true));
    // A false value is written out, so after reopening it can still be told from a clip for which
    // nothing was recorded.
    EXPECT_EQ(index[1].toObject().value("hasBackground"), QJsonValue(false));

    auto reopened = open();
    EXPECT_EQ(reopened->clips(), store->clips());
}

// Between file systems a rename is not possible, so the store must copy the movie and delete the
// source. The test checks the bytes, that no partial file stays, and the rights of the new file.
TEST_F(ClipStoreTest, AddMovesAcrossFileSystemsWithoutLeavingPartialFiles) {
    struct stat shm {
    }, here{};
    // Equal device numbers would mean one file system, where the move could be a plain rename and
    // the test would prove nothing.
    if (::stat("/dev/shm", &shm) != 0 ||
        ::stat(QFile::encodeName(root_.path()).constData(), &here) != 0 ||
        shm.st_dev == here.st_dev) {
        GTEST_SKIP() << "needs /dev/shm on another file system";
    }
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/tavorix-test-XXXXXX"));
    ASSERT_TRUE(elsewhere.isValid());
    const QString source = elsewhere.filePath("recording.mov");
    QByteArray movie(3 << 20, '\0');
    // The pattern repeats every 251 bytes, a prime, so a block of 4096 bytes, say, that was
    // dropped or misplaced would not match. The widening to 64 bits is needed: 3145727 × 7919 is
    // about 25 thousand million, far beyond an int.
    for (int i = 0; i < movie.size(); ++i)
        movie[i] = char(qint64(i) * 7919 % 251);
    writeFile(source, movie);

    auto store = open();
    auto clip = store->add(source, details("across"));
    ASSERT_TRUE(clip) << clip.error().description.toStdString();
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(readFile(store->videoPath(*clip)), movie);
    EXPECT_EQ(filesIn(library_), (QStringList{clip->idText() + ".mov", "index.json"}));
    struct stat moved {};
    ASSERT_EQ(::stat(QFile::encodeName(store->videoPath(*clip)).constData(), &moved), 0);
    // The mask removes the file type and leaves the permission bits: read and write for the owner
    // and nothing for others.
    EXPECT_EQ(moved.st_mode & 07777, 0600u);
}

// The move comes before any change to the list, so when it fails there is neither a clip in memory
// nor an index on disk.
TEST_F(ClipStoreTest, AFailedMoveChangesNothing) {
    auto store = open();
    auto clip = store->add(root_.filePath("missing.mov"), details("gone"));
    ASSERT_FALSE(clip);
    EXPECT_EQ(clip.error().kind, LibraryError::Kind::fileSystem);
    EXPECT_TRUE(clip.error().description.startsWith("Nem sikerült áthelyezni a fájlt: missing.mov"))
        << clip.error().description.toStdString();
    EXPECT_TRUE(store->clips().empty());
    EXPECT_TRUE(filesIn(library_).isEmpty());
}

TEST_F(ClipStoreTest, AFailedSaveIsReportedButTheClipStays) {
    auto store = open();
    // Placed after the opening, which would set the folder aside. The movie can still be moved in,
    // but the index cannot be saved.
    ASSERT_TRUE(QDir().mkpath(indexPath()));
    const QString source = recording("take.mov");
    auto clip = store->add(source, details("kept"));
    ASSERT_FALSE(clip);
    EXPECT_TRUE(clip.error().description.startsWith("Nem sikerült elmenteni a fájlt: index.json"))
        << clip.error().description.toStdString();
    // The call reports an error, yet the clip stays in the list because its movie has already left
    // the source; dropping it would leave the user with no sight of the recording.
    ASSERT_EQ(store->clips().size(), 1u);
    EXPECT_EQ(store->clips()[0].name, "kept");
    EXPECT_TRUE(QFileInfo::exists(store->videoPath(store->clips()[0])));
    EXPECT_FALSE(QFileInfo::exists(source));
}

// The numbers are checked before the move. Were they checked at the save, the movie would already
// be in the library, and a bad clip in the list would make each later save fail as well.
TEST_F(ClipStoreTest, ARecordingWithANumberThatCannotBeReadBackIsRefusedBeforeAnythingMoves) {
    auto store = open();
    auto kept = store->add(recording("kept.mov"), details("kept"));
    ASSERT_TRUE(kept);
    const QByteArray index = readFile(indexPath());
    const QStringList files = filesIn(library_);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Covers values JSON cannot hold and durations outside the range the index accepts: below
    // zero, or over a day, where 86400.5 is half a second too long.
    const struct {
        const char* what;
        ClipStore::Recording recording;
    } cases[] = {
        {"duration", {.name = "d", .duration = nan, .zoom = 1}},
        {"infinite duration", {.name = "d", .duration = inf, .zoom = 1}},
        {"zoom", {.name = "z", .duration = 12, .zoom = nan}},
        {"blur", {.name = "b", .duration = 12, .zoom = 1, .backgroundBlur = -inf}},
        // The index would read such a record as damaged.
        {"negative duration", {.name = "n", .duration = -1, .zoom = 1}},
        {"duration over a day", {.name = "l", .duration = 86400.5, .zoom = 1}},
    };
    for (const auto& c : cases) {
        // Written again for each row, so that a row does not depend on the one before having left
        // the file in place.
        const QString source = recording("take.mov");
        auto clip = store->add(source, c.recording);
        ASSERT_FALSE(clip) << c.what;
        EXPECT_EQ(clip.error().kind, LibraryError::Kind::invalidNumber) << c.what;
        EXPECT_EQ(clip.error().description, "A klip adatai között érvénytelen szám van.");
        EXPECT_TRUE(QFileInfo::exists(source)) << c.what;
        // List, folder and index are each compared with their state before the first row.
        EXPECT_EQ(store->clips(), std::vector<Clip>{*kept}) << c.what;
        EXPECT_EQ(filesIn(library_), files) << c.what;
        EXPECT_EQ(readFile(indexPath()), index) << c.what;
    }
    // Later saves are not blocked.
    auto next = store->add(recording("next.mov"), details("next"));
    ASSERT_TRUE(next) << next.error().description.toStdString();
    // Read through a second store, so the save is known to have reached the disk.
    EXPECT_EQ(open()->clips(), (std::vector<Clip>{*next, *kept}));
}

// 1e999 is valid JSON text but overflows a double. The zoom is optional, yet a bad value in it
// still costs the whole record rather than being read as absent.
TEST_F(ClipStoreTest, ANumberTooLargeForADoubleMakesTheIndexDamaged) {
    ASSERT_TRUE(QDir().mkpath(library_));
    const QByteArray index =
        R"([{"id":"11111111-1111-1111-1111-111111111111","name":"a","created":1,"duration":6,
             "zoom":1e999}])";
    writeFile(indexPath(), index);
    writeFile(QDir(library_).filePath("11111111-1111-1111-1111-111111111111.mov"), "m");
    auto store = open();
    ASSERT_TRUE(store);
    // The record is gone and its movie (not a playable one here) is not adopted.
    EXPECT_TRUE(store->clips().empty());
    ASSERT_TRUE(store->damagedIndex());
    EXPECT_EQ(readFile(*store->damagedIndex()), index);
}

TEST_F(ClipStoreTest, SavesLeaveNoTemporaryFileAndOpeningRemovesLeftovers) {
    // This store stays open while the leftovers are written, and its list serves as the expected
    // one for the reopened library.
    auto store = open();
    auto clip = store->add(recording("a.mov"), details("a"));
    ASSERT_TRUE(clip);
    EXPECT_TRUE(store->rename(clip->id, "b"));
    EXPECT_EQ(filesIn(library_), (QStringList{clip->idText() + ".mov", "index.json"}));

    // What a write killed half-way leaves.
    writeFile(QDir(library_).filePath(".index.json.partial"), "[{\"id\":");
    // The leftovers cover both the index and a thumbnail. The opening on the next line removes
    // them, and the folder is listed only after that.
    writeFile(QDir(library_).filePath("." + clip->idText() + ".jpg.partial"), "\xff\xd8");
    EXPECT_EQ(open()->clips(), store->clips());
    EXPECT_EQ(filesIn(library_), (QStringList{clip->idText() + ".mov", "index.json"}));
}

TEST_F(ClipStoreTest, RenameSavesTheNewNameAsGiven) {
    auto store = open();
    auto clip = store->add(recording("a.mov"), details("old"));
    ASSERT_TRUE(clip);
    // The spaces around the name are there on purpose: the store does not trim, so any tidying is
    // up to the caller.
    EXPECT_TRUE(store->rename(clip->id, "  Új név  "));
    EXPECT_EQ(store->clips()[0].name, "  Új név  ");
    EXPECT_EQ(open()->clips()[0].name, "  Új név  ");
}

TEST_F(ClipStoreTest, ARenameThatCannotBeSavedKeepsTheOldName) {
    auto store = open();
    auto clip = store->add(recording("a.mov"), details("old"));
    ASSERT_TRUE(clip);
    const QByteArray index = readFile(indexPath());
    // A folder at the name the index is written under: no write gets through, even as root.
    const QString blocked = QDir(library_).filePath(".index.json.partial");
    // The index is first written under this hidden name, so a folder there makes the save fail
    // before the real index is touched.
    ASSERT_TRUE(QDir().mkpath(blocked));

    const auto renamed = store->rename(clip->id, "new");
    ASSERT_FALSE(renamed);
    EXPECT_EQ(renamed.error().description,
              "Nem sikerült elmenteni a fájlt: index.json (ezen a néven mappa van, nem fájl).");
    // The change in memory is taken back as well, so the list and the file agree after the
    // failure. Adding differs: there the clip stays, as its movie has already moved.
    EXPECT_EQ(store->clips()[0].name, "old");
    EXPECT_EQ(readFile(indexPath()), index);

    // With the obstacle gone the same call succeeds, so the failed attempt has left nothing behind
    // that blocks the store.
    ASSERT_TRUE(QDir().rmdir(blocked));
    EXPECT_TRUE(store->rename(clip->id, "new"));
    EXPECT_EQ(open()->clips()[0].name, "new");
}

TEST_F(ClipStoreTest, RenameOfAnUnknownIdLeavesTheIndexUntouched) {
    auto store = open();
    auto clip = store->add(recording("a.mov"), details("name"));
    ASSERT_TRUE(clip);
    // Hand-formatted, so any rewrite (always compact) would show.
    const QByteArray handWritten = "[\n  " + *ClipIndex::encode(store->clips()) + "\n]";
    writeFile(indexPath(),
              QByteArray(handWritten).replace("[\n  [", "[\n  ").replace("]\n]", "\n]"));
    const QByteArray before = readFile(indexPath());
    // An unknown id counts as success with nothing to do: no error, and no save that would replace
    // the hand-made layout.
    EXPECT_TRUE(store->rename(QUuid::createUuid(), "other"));
    EXPECT_EQ(readFile(indexPath()), before);
    EXPECT_EQ(store->clips()[0].name, "name");
}

// The movie can be brought back from the trash, while the thumbnail is deleted for good. The clip
// leaves the list and the saved index too.
TEST_F(ClipStoreTest, TrashMovesTheMovieToTheTrashAndDeletesTheThumbnail) {
    auto store = open();
    auto keep = store->add(recording("keep.mov"), details("keep"));
    auto drop = store->add(recording("drop.mov", "dropped movie"), details("drop"));
    ASSERT_TRUE(keep && drop);
    // Plain bytes at the thumbnail's path are enough, since trashing only has to delete the file.
    writeFile(store->thumbnailPath(*drop), "jpeg");

    EXPECT_TRUE(store->trash(*drop));
    EXPECT_EQ(store->clips(), std::vector<Clip>{*keep});
    EXPECT_FALSE(QFileInfo::exists(store->videoPath(*drop)));
    EXPECT_FALSE(QFileInfo::exists(store->thumbnailPath(*drop)));
    EXPECT_EQ(readFile(QDir(trashFiles()).filePath(drop->idText() + ".mov")), "dropped movie");
    EXPECT_EQ(open()->clips(), std::vector<Clip>{*keep});
}

// A missing thumbnail is no error. Trashing the last clip leaves an index with an empty array.
TEST_F(ClipStoreTest, TrashOfAClipWithoutThumbnailSucceeds) {
    auto store = open();
    auto clip = store->add(recording("a.mov"), details("a"));
    ASSERT_TRUE(clip);
    EXPECT_TRUE(store->trash(*clip));
    EXPECT_TRUE(store->clips().empty());
    EXPECT_EQ(QJsonDocument::fromJson(readFile(indexPath())).array().size(), 0);
}

TEST_F(ClipStoreTest, AFailedTrashMoveChangesNothing) {
    auto store = open();
    auto clip = store->add(recording("a.mov"), details("a"));
    ASSERT_TRUE(clip);
    writeFile(store->thumbnailPath(*clip), "jpeg");
    // With the movie gone there is nothing to move, so the first step of trashing fails.
    ASSERT_TRUE(QFile::remove(store->videoPath(*clip)));
    const QByteArray index = readFile(indexPath());

    const auto trashed = store->trash(*clip);
    ASSERT_FALSE(trashed);
    EXPECT_EQ(trashed.error().description,
              "Nem sikerült a Kukába helyezni a fájlt: " + clip->idText() +
                  ".mov (a fájl vagy a mappa nem létezik).");
    // The clip, its thumbnail and the index remain, which shows that the movie is moved before
    // anything else is removed.
    EXPECT_EQ(store->clips(), std::vector<Clip>{*clip});
    EXPECT_TRUE(QFileInfo::exists(store->thumbnailPath(*clip)));
    EXPECT_EQ(readFile(indexPath()), index);
}

TEST_F(ClipStoreTest, TrashFailsWhenTheHomeTrashCannotBeMade) {
    auto store = open();
    auto clip = store->add(recording("a.mov"), details("a"));
    ASSERT_TRUE(clip);
    ASSERT_TRUE(QDir().mkpath(root_.filePath("data")));
    // A plain file where the trash folder belongs, so the folder cannot be made. The data home may
    // not exist yet, hence the mkpath before it.
    writeFile(root_.filePath("data/Trash"), "not a folder");

    const auto trashed = store->trash(*clip);
    ASSERT_FALSE(trashed);
    EXPECT_EQ(trashed.error().description, "Nem sikerült a Kukába helyezni a fájlt: " +
                                               clip->idText() + ".mov (a Kuka nem érhető el).");
    // The movie is not deleted as a substitute when there is no trash to take it.
    EXPECT_TRUE(QFileInfo::exists(store->videoPath(*clip)));
    EXPECT_EQ(store->clips(), std::vector<Clip>{*clip});
}

}  // namespace
}  // namespace tavorix
