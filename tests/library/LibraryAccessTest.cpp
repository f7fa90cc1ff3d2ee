/*
 * Checks who may read what the libraries write, and that links and folders placed in their way are
 * neither followed nor adopted. The base fixture moves the data home, and with it the trash, into
 * a temporary folder and sets a permissive umask, so strict modes must come from the code under
 * test. The tests then work through the stores, Trash or DurableFile and inspect the results on
 * disk with lstat, which sees a link itself and not its target. A derived fixture adds an open
 * background library for the tests on trashing and listing.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "fakes/NumberedMovie.h"
#include "library/BackgroundStore.h"
#include "library/ClipPrinting.h"
#include "library/ClipStore.h"
#include "library/DurableFile.h"
#include "library/QtPrinting.h"
#include "library/Trash.h"
#include "support/ScopedVariable.h"
#include "support/TestFiles.h"

namespace tavorix {
namespace {

using testing::readFile;
using testing::writeFile;

// The permission bits of what stands at `path`, links not followed; -1 when nothing does.
int modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Drops the file type but keeps the setuid, setgid and sticky bits, so an unexpected one of
    // those also fails a comparison with 0700 or 0600.
    return int(info.st_mode & 07777);
}

// False for a symbolic link even when it points to a regular file, and false when nothing stands
// at the path.
bool isRegularFile(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

class LibraryAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        // The trash lives under the data home; keep it inside the test's folder.
        dataHome_.emplace("XDG_DATA_HOME", QFile::encodeName(root_.filePath("data")));
        // A umask that would leave group and others their reading.
        previousMask_ = ::umask(022);
    }
    // The umask belongs to the whole process, so it is put back for the tests that run afterwards.
    void TearDown() override { ::umask(previousMask_); }

    QString path(const QString& name) const { return root_.filePath(name); }
    // Empty also when the trash folder doesn't exist yet, so it can be asked before anything was
    // trashed.
    QStringList trashed() const {
        return QDir(path("data/Trash/files")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QTemporaryDir root_;
    // Optional because its value needs the path of root_, and is filled in by SetUp once that
    // folder is known to be valid.
    std::optional<testing::ScopedVariable> dataHome_;
    mode_t previousMask_ = 0;
};

TEST_F(LibraryAccessTest, FoldersTheLibrariesCreateAndEveryFileTheyWriteAreTheirUsersAlone) {
    // None of home, share and Tavorix exists yet, so opening the store has to create the parents
    // too. Their modes are checked below along with the library folder's.
    const QString clipsFolder = path("home/share/Tavorix/Clips");
    const QString backgroundsFolder = path("home/share/Tavorix/Backgrounds");
    auto clips = ClipStore::open(clipsFolder);
    ASSERT_TRUE(clips) << clips.error().description.toStdString();
    auto backgrounds = BackgroundStore::open(backgroundsFolder);
    ASSERT_TRUE(backgrounds) << backgrounds.error().description.toStdString();

    // A take as another program would leave it: readable by everyone.
    const QString take = path("take.mov");
    ASSERT_TRUE(fakes::NumberedMovie::regular(30).write(take));
    // Set explicitly so that the 0600 expected of the library's movie can't simply have come from
    // the source file.
    ASSERT_EQ(::chmod(QFile::encodeName(take).constData(), 0644), 0);
    auto clip = clips.value()->add(take, {.name = "a", .duration = 1, .zoom = 1});
    ASSERT_TRUE(clip) << clip.error().description.toStdString();
    ASSERT_TRUE(clips.value()->makeThumbnail(*clip).result());

    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(path("picture.png")));
    auto still = backgrounds.value()->add(path("picture.png"));
    ASSERT_TRUE(still) << still.error().description.toStdString();
    ASSERT_TRUE(fakes::NumberedMovie::regular(30).write(path("source.mov")));
    auto video = backgrounds.value()->addVideo(path("source.mov")).result();
    ASSERT_TRUE(video) << video.error().description.toStdString();

    // Changes the library after the adds, so the index is checked as it stands after an edit and
    // not just after its creation.
    ASSERT_TRUE(clips.value()->rename(clip->id, "b"));
    // Trashing makes the home trash.
    ASSERT_TRUE(fakes::NumberedMovie::regular(30).write(path("second.mov")));
    auto second = clips.value()->add(path("second.mov"), {.name = "c", .duration = 1, .zoom = 1});
    ASSERT_TRUE(second);
    ASSERT_TRUE(clips.value()->trash(*second));

    const struct {
        QString path;
        int mode;
    } cases[] = {
        {path("home"), 0700},
        {path("home/share"), 0700},
        {path("home/share/Tavorix"), 0700},
        {clipsFolder, 0700},
        {backgroundsFolder, 0700},
        {path("data/Trash"), 0700},
        {QDir(clipsFolder).filePath("index.json"), 0600},
        {clips.value()->videoPath(*clip), 0600},
        {clips.value()->thumbnailPath(*clip), 0600},
        {*still, 0600},
        {*video, 0600},
        {BackgroundStore::still(*video), 0600},
    };
    // EXPECT lets the loop go on, so one run reports every wrong path. The mode is printed in
    // octal, such as 0644; a missing path's -1 shows as 037777777777.
    for (const auto& c : cases) {
        EXPECT_EQ(modeOf(c.path), c.mode)
            << c.path.toStdString() << " is 0" << std::oct << modeOf(c.path);
    }
}

TEST_F(LibraryAccessTest, AProgramsOwnTrashIsItsUsersAloneToo) {
    // A trash in a folder of its own, apart from the one under the data home. Neither "own" nor
    // "own/Trash" exists beforehand.
    const Trash trash = Trash::inFolder(path("own/Trash"));
    writeFile(path("A.mov"), "movie");
    ASSERT_TRUE(trash.take(path("A.mov")));
    for (const char* folder : {"own", "own/Trash", "own/Trash/files", "own/Trash/info"})
        EXPECT_EQ(modeOf(path(folder)), 0700) << folder;
    // The record beside the trashed file is named after it and holds details about it, so it needs
    // the same strictness.
    EXPECT_EQ(modeOf(path("own/Trash/info/A.mov.trashinfo")), 0600);
}

TEST_F(LibraryAccessTest, AFolderThatExistsKeepsItsMode) {
    ASSERT_TRUE(QDir().mkpath(path("shared/Clips")));
    // 0750 is neither the 0700 given to new folders nor the 0755 that a plain creation gives under
    // umask 022, so finding it again shows that the mode was left alone. chmod itself ignores the
    // umask.
    ASSERT_EQ(::chmod(QFile::encodeName(path("shared/Clips")).constData(), 0750), 0);
    ASSERT_TRUE(ClipStore::open(path("shared/Clips")));
    EXPECT_EQ(modeOf(path("shared/Clips")), 0750);
}

// Whatever stands at the hidden name a file is written under is removed, never written through.
TEST_F(LibraryAccessTest, AWriteNeverGoesThroughWhatWasPlantedAtItsPartialName) {
    const QString folder = path("library");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath("index.json");
    const QString partial = DurableFile::partialPath(target);
    const QString outside = path("outside.txt");
    // The plants are functions because each round needs a fresh one: the write removes what stood
    // at the partial name. A link to a missing file would create that file if written through, and
    // /dev/full refuses writes for lack of space.
    const struct {
        const char* what;
        std::function<bool()> plant;
    } cases[] = {
        {"a link to a file outside", [&] { return QFile::link(outside, partial); }},
        {"a link to where a file outside would be made",
         [&] { return QFile::link(path("made-outside.txt"), partial); }},
        {"a link to a device", [&] { return QFile::link("/dev/full", partial); }},
        {"a hard link to a file outside",
         [&] {
             // A hard link is a regular file to lstat, so a check for symbolic links doesn't catch
             // it. Opening it for writing would change the outside file, as both names share one
             // inode.
             return ::link(QFile::encodeName(outside).constData(),
                           QFile::encodeName(partial).constData()) == 0;
         }},
        {"a stale partial", [&] { return QFile(partial).open(QIODevice::WriteOnly); }},
    };
    for (const auto& c : cases) {
        // Restores the starting state, so that the checks below speak of this round's write and
        // not of the previous one's target.
        writeFile(outside, "not yours");
        QFile::remove(target);
        ASSERT_TRUE(c.plant()) << c.what;

        EXPECT_TRUE(DurableFile::write(target, "[]", "elmenteni a fájlt")) << c.what;
        EXPECT_EQ(readFile(outside), "not yours") << c.what;
        EXPECT_FALSE(QFileInfo::exists(path("made-outside.txt"))) << c.what;
        EXPECT_TRUE(isRegularFile(target)) << c.what;
        EXPECT_EQ(readFile(target), "[]") << c.what;
        EXPECT_EQ(modeOf(target), 0600) << c.what;
        // lstat finds nothing at the partial name, not even a dangling link. The next round
        // depends on this, as it plants at the same name.
        EXPECT_EQ(modeOf(partial), -1) << c.what;
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
        // One name means the target is a file of its own. Had the planted hard link been renamed
        // into place, the outside file would be the same inode and the count 2.
        EXPECT_EQ(info.st_nlink, 1u) << c.what;
    }
}

TEST_F(LibraryAccessTest, AFolderAtThePartialNameFailsTheWriteInHungarianAndKeepsTheFile) {
    const QString folder = path("library");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath("index.json");
    writeFile(target, "old");
    // A folder can't be removed like a file or link, so here the write has to give up.
    ASSERT_TRUE(QDir().mkpath(DurableFile::partialPath(target)));

    // The last argument is the action in Hungarian, which the error message puts after "Nem
    // sikerült", followed by the bare file name and the reason in brackets.
    const auto written = DurableFile::write(target, "new", "elmenteni a fájlt");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, LibraryError::Kind::fileSystem);
    EXPECT_EQ(written.error().description,
              "Nem sikerült elmenteni a fájlt: index.json (ezen a néven mappa van, nem fájl).");
    EXPECT_EQ(readFile(target), "old");
}

TEST_F(LibraryAccessTest, ALinkInTheClipLibraryIsNotAdoptedWhereverItPoints) {
    const QString folder = path("Clips");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(fakes::NumberedMovie::regular(60).write(path("elsewhere.mov")));
    // The name has the form of a clip's movie, so the name alone gives no ground for refusal.
    const QString planted = QDir(folder).filePath("6F1C2A4E-9B3D-4C5E-8A7F-0123456789AB.mov");
    ASSERT_TRUE(QFile::link(path("elsewhere.mov"), planted));
    // The same movie, the library's own: adopted.
    const QString own = QDir(folder).filePath("7A1C2A4E-9B3D-4C5E-8A7F-0123456789AB.mov");
    // A copy has the same content under the same kind of name, so being a link is what sets the
    // planted one apart. Without this control, an empty library could also mean that the movie was
    // unfit.
    ASSERT_TRUE(QFile::copy(path("elsewhere.mov"), own));

    auto store = ClipStore::open(folder);
    ASSERT_TRUE(store) << store.error().description.toStdString();
    ASSERT_EQ(store.value()->clips().size(), 1u);
    EXPECT_EQ(store.value()->videoPath(store.value()->clips()[0]), own);
    // Not adopting leaves the link where it is; it is neither deleted nor moved, and its target
    // stays too.
    EXPECT_TRUE(QFileInfo(planted).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(path("elsewhere.mov")));
}

class BackgroundAccessTest : public LibraryAccessTest {
protected:
    void SetUp() override {
        // The base goes first: it sets the data home and umask before the store creates its
        // folder.
        LibraryAccessTest::SetUp();
        auto store = BackgroundStore::open(path("Backgrounds"));
        ASSERT_TRUE(store);
        store_ = std::move(store).value();
        // Taken from the store and not rebuilt from root_, so that paths made here match the ones
        // the store lists.
        library_ = QDir(store_->directory());
    }

    std::unique_ptr<BackgroundStore> store_;
    QDir library_;
};

TEST_F(BackgroundAccessTest, OnlyTheLibrarysOwnStillsAndVideosCanBeTrashed) {
    writeFile(library_.filePath("1.jpg"), "still");
    writeFile(library_.filePath("2.mov"), "video");
    writeFile(library_.filePath("2.jpeg"), "poster");
    writeFile(library_.filePath(".3.jpg"), "hidden");
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    // Shares its name with the library's 1.jpg, so a check of the bare file name would wrongly
    // accept it.
    writeFile(path("elsewhere/1.jpg"), "someone's picture");
    writeFile(path("elsewhere/4.jpg"), "someone's picture");
    ASSERT_TRUE(QFile::link(path("elsewhere/4.jpg"), library_.filePath("4.jpg")));

    const struct {
        const char* what;
        QString path;
    } refused[] = {
        {"a file outside with a library file's name", path("elsewhere/1.jpg")},
        {"a path that leaves the library", library_.filePath("../elsewhere/1.jpg")},
        {"a link in the library", library_.filePath("4.jpg")},
        {"a video's poster", library_.filePath("2.jpeg")},
        {"a hidden file", library_.filePath(".3.jpg")},
        {"the library folder", library_.path()},
    };
    for (const auto& c : refused) {
        const auto trashed = store_->trash(c.path);
        ASSERT_FALSE(trashed) << c.what;
        EXPECT_EQ(trashed.error().kind, LibraryError::Kind::notInLibrary) << c.what;
        // The message names the last part of the path as given: "1.jpg" for the detour through
        // "..", "Backgrounds" for the library folder itself.
        EXPECT_EQ(trashed.error().description,
                  "Nem sikerült a Kukába helyezni a fájlt: " + QFileInfo(c.path).fileName() +
                      " (ez nem a háttérkönyvtár saját fájlja).")
            << c.what;
    }
    // The refusals must also have had no effect: the files keep their content, the link still
    // stands and the trash is empty.
    EXPECT_EQ(readFile(path("elsewhere/1.jpg")), "someone's picture");
    EXPECT_EQ(readFile(path("elsewhere/4.jpg")), "someone's picture");
    EXPECT_TRUE(QFileInfo(library_.filePath("4.jpg")).isSymLink());
    EXPECT_EQ(readFile(library_.filePath("2.jpeg")), "poster");
    EXPECT_TRUE(trashed().isEmpty()) << trashed().join(' ').toStdString();

    // The library's own file, also when named through a detour that ends inside it.
    EXPECT_TRUE(store_->trash(library_.filePath("../Backgrounds/./1.jpg")));
    EXPECT_EQ(trashed(), QStringList{"1.jpg"});
}

TEST_F(BackgroundAccessTest, ALinkInTheLibraryIsNotListed) {
    writeFile(library_.filePath("1.jpg"), "still");
    writeFile(path("outside.jpg"), "someone's picture");
    ASSERT_TRUE(QFile::link(path("outside.jpg"), library_.filePath("2.jpg")));
    ASSERT_TRUE(QFile::link(path("outside.jpg"), library_.filePath("3.mov")));
    // The links carry one still's and one video's extension, so both kinds are covered. items()
    // and images() are checked separately, as a link could slip into either list.
    EXPECT_EQ(store_->items(), QStringList{library_.filePath("1.jpg")});
    EXPECT_EQ(store_->images(), QStringList{library_.filePath("1.jpg")});
}

}  // namespace
}  // namespace tavorix
