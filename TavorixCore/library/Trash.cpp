/*
 * Moves a deleted file either into the user's trash or into a folder laid out like it. For a
 * folder of its own, take() reserves a free name by creating the note, then renames the file into
 * files/; a step that fails takes the note back. Taken names lead to the next candidate number.
 */
#include "library/Trash.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>
#include <cstdio>

#include "library/FileTrash.h"
#include "library/PrivateFolder.h"

namespace tavorix {

namespace {

const QString action = QStringLiteral("a Kukába helyezni a fájlt");

// The n-th candidate name for `name` in the trash: the name itself, then "base.n.suffix".
QString candidate(const QFileInfo& source, int n) {
    // For n = 2, "photo.tar.gz" becomes "photo.tar.2.gz" and "README" becomes "README.2": the
    // number goes before the last suffix, so the file type stays recognisable.
    if (n == 0)
        return source.fileName();
    const QString suffix = source.suffix();
    return source.completeBaseName() + QLatin1Char('.') + QString::number(n) +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

}  // namespace

Trash Trash::user() {
    // The empty folder is the mark that take() checks to hand the file to moveToTrash().
    return Trash(QString());
}

Trash Trash::inFolder(QString folder) {
    return Trash(std::move(folder));
}

Result<void, LibraryError> Trash::take(const QString& path) const {
    if (folder_.isEmpty())
        return moveToTrash(path);
    const QFileInfo source(path);
    // exists() follows links and is false for a link whose target is gone; isSymLink() lets such a
    // link be trashed too.
    if (!source.exists() && !source.isSymLink())
        return LibraryError::fileSystem(action, path, QStringLiteral("a fájl nem található"));
    const QDir files(QDir(folder_).filePath(QStringLiteral("files")));
    const QDir info(QDir(folder_).filePath(QStringLiteral("info")));
    if (!PrivateFolder::make(files.path()) || !PrivateFolder::make(info.path()))
        return LibraryError::fileSystem(action, path, QStringLiteral("a Kuka nem érhető el"));
    // The path is percent-encoded except for its slashes, so "/x/a b.mov" is noted as
    // "/x/a%20b.mov" and a line break in a name cannot break the note's lines.
    const QByteArray note = QByteArrayLiteral("[Trash Info]\nPath=") +
                            QUrl::toPercentEncoding(source.absoluteFilePath(), "/") +
                            QByteArrayLiteral("\nDeletionDate=") +
                            QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + '\n';
    for (int n = 0;; ++n) {
        const QString name = candidate(source, n);
        // The note is made exclusively first: it is what reserves the name.
        const QString notePath = info.filePath(name + QStringLiteral(".trashinfo"));
        const int fd =
            ::open(QFile::encodeName(notePath).constData(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, PrivateFolder::fileMode);
        if (fd < 0) {
            // Another trashed file has this name, so the next number is tried; any other error
            // would meet every candidate and ends the attempt.
            if (errno == EEXIST)
                continue;
            return LibraryError::fileSystem(action, path,
                                            std::error_code(errno, std::generic_category()));
        }
        const bool written = ::write(fd, note.constData(), std::size_t(note.size())) == note.size();
        ::close(fd);
        const QString target = files.filePath(name);
        // rename() silently replaces an existing file, so a file already in files/ without a note
        // of its own is looked for first.
        if (written && !QFileInfo::exists(target) &&
            std::rename(QFile::encodeName(path).constData(),
                        QFile::encodeName(target).constData()) == 0) {
            return {};
        }
        // Taken before the note is removed, because that call may change errno. A short write need
        // not set errno, so it is reported as an I/O error.
        const std::error_code error(written ? errno : EIO, std::generic_category());
        QFile::remove(notePath);
        if (written && QFileInfo::exists(target))
            continue;
        return LibraryError::fileSystem(action, path, error);
    }
}

}  // namespace tavorix
