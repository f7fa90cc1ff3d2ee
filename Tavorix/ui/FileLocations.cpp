#include "ui/FileLocations.h"

#include <QDir>
#include <QFileInfo>

namespace tavorix {

QUrl FileLocations::resolved(const QUrl& folder, const QString& entry) {
    QString path = entry.trimmed();
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    else if (!QDir::isAbsolutePath(path))
        path = QDir(folder.toLocalFile()).filePath(path);
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

bool FileLocations::isFolder(const QUrl& location) {
    return location.isLocalFile() && QFileInfo(location.toLocalFile()).isDir();
}

bool FileLocations::isFile(const QUrl& location) {
    return location.isLocalFile() && QFileInfo(location.toLocalFile()).isFile();
}

QUrl FileLocations::parentOf(const QUrl& location) {
    if (!location.isLocalFile())
        return {};
    QDir folder(location.toLocalFile());
    if (folder.isRoot() || !folder.cdUp())
        return {};
    return QUrl::fromLocalFile(folder.absolutePath());
}

QString FileLocations::shown(const QUrl& folder) {
    const QString path = QDir::cleanPath(folder.toLocalFile());
    const QString home = QDir::homePath();
    if (path == home)
        return QStringLiteral("~");
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

}  // namespace tavorix
