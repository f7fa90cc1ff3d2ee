#include "library/FileTrash.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tavorix {

std::optional<LibraryError> moveToTrash(const QString& path) {
    // Qt falls back to the working directory when it cannot make the home trash, because the
    // user data folder is missing; make sure that folder exists.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile file(path);
    if (!file.moveToTrash()) {
        return LibraryError::fileSystem(QStringLiteral("a Kukába helyezni a fájlt"), path,
                                        file.errorString());
    }
    return std::nullopt;
}

}  // namespace tavorix
