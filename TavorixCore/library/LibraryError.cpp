/*
 * Builds the errors of library operations, each a kind with the sentence shown to the user. The
 * file system texts are all put together in one overload; the errno overload and notInLibrary() go
 * through it, so their wording stays the same.
 */
#include "library/LibraryError.h"

#include <QFileInfo>

#include "base/SystemError.h"

namespace tavorix {

namespace {

// A path ending in a slash has an empty file name; the whole path is shown then, so that the
// sentence still names something.
QString nameOf(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

}  // namespace

LibraryError LibraryError::fileSystem(const QString& action, const QString& path,
                                      const QString& reason) {
    // Both values go into one arg() call: with two chained calls, a file name containing "%1" or
    // "%2" would itself be taken for a placeholder.
    QString text = QStringLiteral("Nem sikerült %1: %2").arg(action, nameOf(path));
    if (!reason.isEmpty())
        text += QStringLiteral(" (%1)").arg(reason);
    return {Kind::fileSystem, text + QLatin1Char('.')};
}

LibraryError LibraryError::fileSystem(const QString& action, const QString& path,
                                      std::error_code code) {
    return fileSystem(action, path, SystemError::reason(code.value()));
}

LibraryError LibraryError::corruptFile() {
    return {Kind::corruptFile, MovieError::corruptFile().description};
}

LibraryError LibraryError::unknownWrite(const QString& path) {
    return {Kind::unknownWrite,
            QStringLiteral("Ismeretlen hiba történt a fájl írásakor: %1.").arg(nameOf(path))};
}

LibraryError LibraryError::cancelled() {
    return {Kind::cancelled, QString()};
}

LibraryError LibraryError::invalidNumber() {
    return {Kind::invalidNumber, QStringLiteral("A klip adatai között érvénytelen szám van.")};
}

LibraryError LibraryError::notInLibrary(const QString& action, const QString& path,
                                        const QString& reason) {
    // Borrows only the text from fileSystem(); the kind stays notInLibrary, so callers can tell
    // the two apart.
    return {Kind::notInLibrary, fileSystem(action, path, reason).description};
}

LibraryError LibraryError::fromMovie(const MovieError& error) {
    switch (error.kind) {
        case MovieError::Kind::corruptFile:
            return corruptFile();
        case MovieError::Kind::unsupportedFormat:
            return {Kind::unsupportedFeature, error.description};
        case MovieError::Kind::system:
            // A system failure has no kind of its own here and becomes Kind::movie below, with its
            // message kept.
            break;
    }
    return {Kind::movie, error.description};
}

}  // namespace tavorix
