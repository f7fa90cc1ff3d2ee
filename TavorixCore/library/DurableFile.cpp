/*
 * Replaces a file's content so that a crash leaves either the old or the new version whole. Bytes
 * go to a hidden partial beside the target, which is then synced, renamed and followed by a sync
 * of the folder. The order matters: a rename made before the data reached the disk could survive a
 * crash with a cut file behind it. Failures travel as errno codes until write or place wraps them
 * in a LibraryError.
 */
#include "library/DurableFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "library/PrivateFolder.h"

namespace tavorix::DurableFile {

namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

Result<void, std::error_code> syncPath(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    Result<void, std::error_code> synced;
    // The error is taken before close, which could overwrite errno.
    if (::fsync(fd) != 0)
        synced = lastError();
    ::close(fd);
    return synced;
}

// Writes a new file at `path`, readable by its owner only. Whatever stands at that name (a stale
// partial, or a link planted there) is removed first and never written through.
Result<void, std::error_code> writeAll(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return lastError();
    // The name was just unlinked, so O_EXCL makes the open fail if anything has reappeared there
    // instead of writing into it.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          PrivateFolder::fileMode);
    if (fd < 0)
        return lastError();
    Result<void, std::error_code> written;
    // write may take only part of the bytes, so done advances by what it took. EINTR retries from
    // the same place; another error ends the loop through written.
    for (qsizetype done = 0; done < bytes.size() && written;) {
        const ssize_t put = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            written = lastError();
        else
            done += put;
    }
    // A close error counts only when no write failed before it, so the first cause is the one
    // reported.
    if (::close(fd) != 0 && written)
        written = lastError();
    return written;
}

const QLatin1String partialSuffix(".partial");

}  // namespace

QString partialPath(const QString& target) {
    const QFileInfo info(target);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + partialSuffix);
}

bool isPartialName(const QString& fileName) {
    return fileName.startsWith(QLatin1Char('.')) && fileName.endsWith(partialSuffix);
}

Result<void, std::error_code> syncFile(const QString& path) {
    return syncPath(path, O_RDONLY | O_NOFOLLOW);
}

Result<void, std::error_code> syncDirectory(const QString& path) {
    return syncPath(path, O_RDONLY | O_DIRECTORY);
}

Result<void, LibraryError> place(const QString& partial, const QString& target,
                                 const QString& action) {
    auto placed = syncFile(partial);
    if (placed && std::rename(QFile::encodeName(partial).constData(),
                              QFile::encodeName(target).constData()) != 0) {
        placed = lastError();
    }
    if (!placed) {
        QFile::remove(partial);
        return LibraryError::fileSystem(action, target, placed.error());
    }
    // After the rename there is no partial left to remove; an error here comes with the new
    // content already standing at target.
    if (auto synced = syncDirectory(QFileInfo(target).absolutePath()); !synced)
        return LibraryError::fileSystem(action, target, synced.error());
    return {};
}

Result<void, LibraryError> write(const QString& target, const QByteArray& bytes,
                                 const QString& action) {
    const QString partial = partialPath(target);
    if (auto written = writeAll(partial, bytes); !written) {
        QFile::remove(partial);
        return LibraryError::fileSystem(action, target, written.error());
    }
    return place(partial, target, action);
}

void removeLeftovers(const QString& directory) {
    const QDir dir(directory);
    // Partial names start with a dot, so entryList would skip them without QDir::Hidden.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isPartialName(name))
            QFile::remove(dir.filePath(name));
    }
}

}  // namespace tavorix::DurableFile
