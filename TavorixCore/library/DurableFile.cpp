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

std::error_code syncPath(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    std::error_code error;
    if (::fsync(fd) != 0)
        error = lastError();
    ::close(fd);
    return error;
}

// Writes a new file at `path`, readable by its owner only. Whatever stands at that name (a stale
// partial, or a link planted there) is removed first and never written through.
std::error_code writeAll(const QString& path, const QByteArray& bytes) {
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return lastError();
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          PrivateFolder::fileMode);
    if (fd < 0)
        return lastError();
    std::error_code error;
    for (qsizetype done = 0; done < bytes.size() && !error;) {
        const ssize_t put = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            error = lastError();
        else
            done += put;
    }
    if (::close(fd) != 0 && !error)
        error = lastError();
    return error;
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

std::error_code syncFile(const QString& path) {
    return syncPath(path, O_RDONLY | O_NOFOLLOW);
}

std::error_code syncDirectory(const QString& path) {
    return syncPath(path, O_RDONLY | O_DIRECTORY);
}

Result<void, LibraryError> place(const QString& partial, const QString& target,
                                 const QString& action) {
    std::error_code error = syncFile(partial);
    if (!error && std::rename(QFile::encodeName(partial).constData(),
                              QFile::encodeName(target).constData()) != 0) {
        error = lastError();
    }
    if (error) {
        QFile::remove(partial);
        return LibraryError::fileSystem(action, target, error);
    }
    if (const std::error_code synced = syncDirectory(QFileInfo(target).absolutePath()))
        return LibraryError::fileSystem(action, target, synced);
    return {};
}

Result<void, LibraryError> write(const QString& target, const QByteArray& bytes,
                                 const QString& action) {
    const QString partial = partialPath(target);
    if (const std::error_code error = writeAll(partial, bytes)) {
        QFile::remove(partial);
        return LibraryError::fileSystem(action, target, error);
    }
    return place(partial, target, action);
}

void removeLeftovers(const QString& directory) {
    const QDir dir(directory);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isPartialName(name))
            QFile::remove(dir.filePath(name));
    }
}

}  // namespace tavorix::DurableFile
