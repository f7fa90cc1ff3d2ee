/*
 * Moves a file by renaming it or, when the two paths lie on different file systems, by copying it.
 * Either way the data is synced before the folder that names it. A rename is undone if a sync
 * fails, while a copied source is unlinked only after the other steps have succeeded. The helpers
 * hand errno codes back to moveFile, which reports each error against the path the file came from.
 */
#include "library/FileMove.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "library/Descriptor.h"
#include "library/DurableFile.h"
#include "library/PrivateFolder.h"

namespace tavorix {

namespace {

const QString moveAction = QStringLiteral("áthelyezni a fájlt");

std::error_code lastError() {
    return {errno, std::generic_category()};
}

Result<void, std::error_code> copySynced(const QByteArray& from, const QByteArray& to) {
    // Both descriptors close by themselves on an early return. lastError() is evaluated before
    // that happens, so closing cannot change the reported errno.
    Descriptor source(::open(from.constData(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0)
        return lastError();
    Descriptor target(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             PrivateFolder::fileMode));
    if (target.get() < 0)
        return lastError();
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(source.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return lastError();
        if (got == 0)
            break;
        // A short write only moves done on: if 40000 of 65536 bytes are taken, the next call
        // offers the remaining 25536.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(target.get(), buffer + done, std::size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return lastError();
            done += put;
        }
    }
    if (::fsync(target.get()) != 0)
        return lastError();
    // Closed by hand because the destructor would drop an error that only close reports.
    if (!target.close())
        return lastError();
    return {};
}

// Makes the file moved in by a rename its owner's alone and syncs it to disk.
Result<void, std::error_code> ownAndSync(const QByteArray& path) {
    Descriptor file(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0)
        return lastError();
    if (::fchmod(file.get(), PrivateFolder::fileMode) != 0 || ::fsync(file.get()) != 0)
        return lastError();
    return {};
}

}  // namespace

Result<void, LibraryError> moveFile(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    const QString folder = QFileInfo(to).absolutePath();
    if (std::rename(source.constData(), target.constData()) == 0) {
        // The file's data and then its new name in the folder reach the disk before success.
        auto synced = ownAndSync(target);
        if (synced)
            synced = DurableFile::syncDirectory(folder);
        if (!synced) {
            // synced already holds its code, so this rename cannot alter the reported reason.
            std::rename(target.constData(), source.constData());
            return LibraryError::fileSystem(moveAction, from, synced.error());
        }
        return {};
    }
    // Only EXDEV leads on to the copy below; any other rename error is final.
    if (errno != EXDEV)
        return LibraryError::fileSystem(moveAction, from, lastError());

    // The partial lies in the target's own folder, which keeps the later rename within one file
    // system.
    const QByteArray partial = QFile::encodeName(DurableFile::partialPath(to));
    // A stale partial goes first; the copy is then made afresh, never through a planted link.
    if (::unlink(partial.constData()) != 0 && errno != ENOENT)
        return LibraryError::fileSystem(moveAction, from, lastError());
    if (auto copied = copySynced(source, partial); !copied) {
        ::unlink(partial.constData());
        return LibraryError::fileSystem(moveAction, from, copied.error());
    }
    if (std::rename(partial.constData(), target.constData()) != 0) {
        // Saved before unlink, which may overwrite errno.
        const std::error_code error = lastError();
        ::unlink(partial.constData());
        return LibraryError::fileSystem(moveAction, from, error);
    }
    if (auto synced = DurableFile::syncDirectory(folder); !synced) {
        ::unlink(target.constData());
        return LibraryError::fileSystem(moveAction, from, synced.error());
    }
    ::unlink(source.constData());
    return {};
}

}  // namespace tavorix
