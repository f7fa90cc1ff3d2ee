#include "library/LibraryError.h"

#include <QFileInfo>

namespace tavorix {

namespace {

QString nameOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

}  // namespace

LibraryError LibraryError::fileSystem(const QString& action, const QString& path,
                                      const QString& reason) {
    QString text = QStringLiteral("Nem sikerült %1: %2").arg(action, nameOf(path));
    if (!reason.isEmpty())
        text += QStringLiteral(" (%1)").arg(reason);
    return {Kind::fileSystem, text + QLatin1Char('.')};
}

LibraryError LibraryError::fileSystem(const QString& action, const QString& path,
                                      std::error_code code) {
    return fileSystem(action, path, QString::fromStdString(code.message()));
}

LibraryError LibraryError::corruptFile(const QString& path) {
    return {Kind::corruptFile,
            QStringLiteral("A fájl sérült vagy nem megfelelő formátumú: %1.").arg(nameOf(path))};
}

LibraryError LibraryError::unsupportedFeature(const QString& path) {
    return {Kind::unsupportedFeature,
            QStringLiteral("A videó formátuma nem támogatott: %1.").arg(nameOf(path))};
}

LibraryError LibraryError::unknownWrite(const QString& path) {
    return {Kind::unknownWrite,
            QStringLiteral("Ismeretlen hiba történt a fájl írásakor: %1.").arg(nameOf(path))};
}

LibraryError LibraryError::movie(const QString& message) {
    return {Kind::movie, message};
}

}  // namespace tavorix
