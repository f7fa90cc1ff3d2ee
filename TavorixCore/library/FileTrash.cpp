#include "library/FileTrash.h"

#include <sys/stat.h>

#include <QFile>
#include <QStandardPaths>
#include <cerrno>

#include "library/PrivateFolder.h"

namespace tavorix {

Result<void, LibraryError> moveToTrash(const QString& path) {
    const QString action = QStringLiteral("a Kukába helyezni a fájlt");
    // When Qt cannot make the home trash it puts the file into a trash in the working
    // directory instead and reports success, so the home trash must exist first.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/Trash");
    if (!PrivateFolder::make(home)) {
        return LibraryError::fileSystem(action, path, QStringLiteral("a Kuka nem érhető el"));
    }
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return LibraryError::fileSystem(action, path,
                                        std::error_code(errno, std::generic_category()));
    QFile file(path);
    errno = 0;
    if (!file.moveToTrash()) {
        // Qt words its reason in English only; the system's own reason is still in errno.
        const int reason = errno;
        if (reason == 0) {
            return LibraryError::fileSystem(action, path,
                                            QStringLiteral("a Kuka nem fogadta el a fájlt"));
        }
        return LibraryError::fileSystem(action, path,
                                        std::error_code(reason, std::generic_category()));
    }
    return {};
}

}  // namespace tavorix
