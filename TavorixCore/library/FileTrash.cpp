#include "library/FileTrash.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tavorix {

std::optional<LibraryError> moveToTrash(const QString& path) {
    const QString action = QStringLiteral("a Kukába helyezni a fájlt");
    // When Qt cannot make the home trash it puts the file into a trash in the working
    // directory instead and reports success, so the home trash must exist first.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/Trash");
    if (!QDir().mkpath(home)) {
        return LibraryError::fileSystem(action, path, QStringLiteral("a Kuka nem érhető el"));
    }
    QFile file(path);
    if (!file.moveToTrash())
        return LibraryError::fileSystem(action, path, file.errorString());
    return std::nullopt;
}

}  // namespace tavorix
