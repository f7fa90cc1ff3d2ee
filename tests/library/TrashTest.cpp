/*
 * Checks a Trash kept in a plain folder: taken files go to `files`, and a note about each goes to
 * `info` under the same name with .trashinfo added. The tests work on a temporary directory and
 * look at the resulting files directly.
 */
#include "library/Trash.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include "support/TestFiles.h"

namespace tavorix {
namespace {

using testing::readFile;
using testing::writeFile;

TEST(TrashTest, AFolderTrashTakesFilesUnderFreeNamesWithANoteOfWhereTheyCameFrom) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const Trash trash = Trash::inFolder(root.filePath("Trash"));
    const QString library = root.filePath("Könyvtár");
    ASSERT_TRUE(QDir().mkpath(library));
    const QString movie = QDir(library).filePath("A.mov");
    for (const QByteArray content : {"first", "second"}) {
        // The same path is filled and taken twice, so the second file meets a name already in use
        // and has to become A.1.mov without replacing the first.
        writeFile(movie, content);
        EXPECT_TRUE(trash.take(movie));
        EXPECT_FALSE(QFileInfo::exists(movie));
    }
    EXPECT_EQ(readFile(root.filePath("Trash/files/A.mov")), "first");
    EXPECT_EQ(readFile(root.filePath("Trash/files/A.1.mov")), "second");
    const QString note = QString::fromUtf8(readFile(root.filePath("Trash/info/A.1.mov.trashinfo")));
    EXPECT_TRUE(note.startsWith("[Trash Info]\nPath=")) << note.toStdString();
    // Slashes stay as they are and other special bytes are percent-encoded, so "Könyvtár" reads
    // K%C3%B6nyvt%C3%A1r in the note.
    EXPECT_TRUE(note.contains("Path=" + QUrl::toPercentEncoding(movie, "/") + "\n"));
    EXPECT_TRUE(note.contains("\nDeletionDate=20"));
    // Nothing reached the user's trash.
    EXPECT_FALSE(QFileInfo::exists(root.filePath("data/Trash")));
}

TEST(TrashTest, AFileThatIsNotThereIsAFailureAndReservesNoName) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const Trash trash = Trash::inFolder(root.filePath("Trash"));
    const auto taken = trash.take(root.filePath("missing.mov"));
    ASSERT_FALSE(taken);
    EXPECT_TRUE(
        taken.error().description.startsWith("Nem sikerült a Kukába helyezni a fájlt: missing.mov"))
        << taken.error().description.toStdString();
    // A note left here would keep the name missing.mov in use although no file was moved.
    EXPECT_TRUE(QDir(root.filePath("Trash/info")).isEmpty());
}

}  // namespace
}  // namespace tavorix
