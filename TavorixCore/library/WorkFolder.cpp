/*
 * Manages the private folder where unfinished files are made. openPrivate() creates the folder and
 * checks its owner and mode; open() then takes a lock that lasts as long as the object, while
 * make() stops after the check. The lock decides whether recordings() and clear() may touch what
 * is there, so that one run does not take or delete the files of another that is still working.
 */
#include "library/WorkFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>
#include <cerrno>
#include <optional>
#include <system_error>

#include "base/AppIdentity.h"

namespace tavorix {

namespace {

const QString makeAction = QStringLiteral("létrehozni a mappát");
constexpr const char* lockName = ".lock";

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// The device of the nearest existing folder on the way to `path`.
std::optional<dev_t> deviceOf(QString path) {
    for (;;) {
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) == 0)
            return info.st_dev;
        const QString parent = QFileInfo(path).absolutePath();
        // The root is its own parent, so the climb ends here when even that cannot be examined.
        if (parent == path)
            return std::nullopt;
        path = parent;
    }
}

// Makes each missing folder of `path` with mode 0700.
Result<void, std::error_code> makeFolders(const QString& path) {
    const QString parent = QFileInfo(path).absolutePath();
    if (parent != path && !QFileInfo::exists(parent)) {
        if (auto made = makeFolders(parent); !made)
            return made;
    }
    // An existing name is accepted whatever it is; openPrivate() finds out whether it is a folder
    // when it opens it.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return lastError();
    return {};
}

}  // namespace

QString WorkFolder::defaultPath(const QString& library) {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                          QLatin1Char('/') + QLatin1String(AppIdentity::name) +
                          QStringLiteral("/Work");
    // Next to the library, not inside it: "/data/Clips" gives "/data/.Work".
    const QString beside =
        QFileInfo(QFileInfo(library).absolutePath()).absoluteFilePath() + QStringLiteral("/.Work");
    const auto libraryDevice = deviceOf(library);
    // The cache is chosen only on the library's own device, since a rename cannot cross file
    // systems. When the library's device is unknown, the folder beside it is used.
    return libraryDevice && deviceOf(cache) == libraryDevice ? cache : beside;
}

namespace {

// The folder made or tightened to 0700, opened; the reason when it cannot be.
Result<int, std::error_code> openPrivate(const QString& path) {
    if (auto made = makeFolders(path); !made)
        return made.error();
    const QByteArray folder = QFile::encodeName(path);
    // O_NOFOLLOW refuses a link as the last part of the path, and O_DIRECTORY refuses anything but
    // a folder.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    std::error_code refused;
    struct stat info {};
    // Owner and mode are read and changed through the descriptor, so they concern the folder that
    // was opened even if the path is replaced meanwhile. A folder of another user is refused, not
    // adjusted.
    if (::fstat(fd, &info) != 0)
        refused = lastError();
    else if (info.st_uid != ::geteuid())
        refused = std::make_error_code(std::errc::permission_denied);
    else if ((info.st_mode & 0777) != 0700 && ::fchmod(fd, 0700) != 0)
        refused = lastError();
    if (refused) {
        ::close(fd);
        return refused;
    }
    // The caller owns the descriptor and has to close it.
    return fd;
}

}  // namespace

Result<void, LibraryError> WorkFolder::make(const QString& path) {
    const auto fd = openPrivate(path);
    if (!fd)
        return LibraryError::fileSystem(makeAction, path, fd.error());
    ::close(*fd);
    return {};
}

Result<std::unique_ptr<WorkFolder>, LibraryError> WorkFolder::open(const QString& path) {
    const auto fd = openPrivate(path);
    if (!fd)
        return LibraryError::fileSystem(makeAction, path, fd.error());
    // Opened relative to the checked folder's descriptor, so the lock file lands in that very
    // folder.
    const int lock = ::openat(*fd, lockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(*fd);
    if (lock < 0)
        return LibraryError::fileSystem(makeAction, path, lastError());
    // Does not wait: when the lock cannot be had, the folder is still returned for making new
    // files, with -1 in place of a lock.
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        ::close(lock);
        return std::unique_ptr<WorkFolder>(new WorkFolder(path, -1));
    }
    return std::unique_ptr<WorkFolder>(new WorkFolder(path, lock));
}

WorkFolder::~WorkFolder() {
    // Closing releases the lock. The system does the same when a process is killed, so a leftover
    // lock file does not block the next run.
    if (lock_ >= 0)
        ::close(lock_);
}

QString WorkFolder::newFile(const QString& folder, const QString& prefix, const QString& suffix) {
    // Only a name is made up here; creating the file is left to the caller.
    return QDir(folder).filePath(
        prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + suffix);
}

QStringList WorkFolder::recordings() const {
    if (!isOwned())
        return {};
    QStringList found;
    const QString pattern =
        QLatin1String(recordingPrefix) + QLatin1Char('*') + QLatin1String(movieSuffix);
    // Hidden files are not asked for, so names starting with a dot, such as the ".plain-" files of
    // a recovery, are not taken for recordings.
    for (const QFileInfo& file : QDir(path_).entryInfoList({pattern}, QDir::Files, QDir::Name)) {
        if (!file.isSymLink())
            found << file.filePath();
    }
    return found;
}

void WorkFolder::clear(const QStringList& keep) const {
    if (!isOwned())
        return;
    const QDir dir(path_);
    // Hidden brings in the dot files and System the broken links and pipes, which a plain listing
    // leaves out.
    for (const QFileInfo& file :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        // The lock file has to stay: once it is unlinked, another run could create and lock a new
        // one while this lock is still held. The kept paths are compared as text and must be
        // spelled as recordings() returns them.
        if (file.fileName() == QLatin1String(lockName) || keep.contains(file.filePath()))
            continue;
        ::unlink(QFile::encodeName(file.filePath()).constData());
    }
}

}  // namespace tavorix
