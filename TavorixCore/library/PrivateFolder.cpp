/*
 * Creates a folder together with its missing parents, private to the user. It first climbs from
 * the wanted path to the nearest existing folder, collecting what is missing, then creates the
 * collected folders from the top down.
 */
#include "library/PrivateFolder.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <vector>

namespace tavorix::PrivateFolder {

namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

Result<void, std::error_code> folderAt(const QByteArray& path) {
    struct stat info {};
    // stat() follows links, so a link to a folder counts as a folder.
    if (::stat(path.constData(), &info) != 0)
        return lastError();
    if (!S_ISDIR(info.st_mode))
        return std::make_error_code(std::errc::not_a_directory);
    return {};
}

}  // namespace

Result<void, std::error_code> make(const QString& path) {
    const auto absent = [](const Result<void, std::error_code>& found) {
        return !found && found.error() == std::errc::no_such_file_or_directory;
    };
    // The missing folders, deepest first, up to the nearest one that exists.
    std::vector<QByteArray> missing;
    QString at = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    auto found = folderAt(QFile::encodeName(at));
    while (absent(found)) {
        missing.push_back(QFile::encodeName(at));
        const QString parent = QFileInfo(at).path();
        // The root is its own parent; without this stop the climb would never end.
        if (parent == at)
            break;
        at = parent;
        found = folderAt(QFile::encodeName(at));
    }
    // Something other than absence stopped the climb, such as a file in the path or a refused
    // access. Nothing has been created yet.
    if (!found && !absent(found))
        return found;
    // With only /a present, /a/b/c is collected as /a/b/c, /a/b and made in reverse, since mkdir()
    // needs the parent to exist.
    for (auto folder = missing.rbegin(); folder != missing.rend(); ++folder) {
        if (::mkdir(folder->constData(), folderMode) == 0)
            continue;
        // Made by someone else meanwhile: fine if it is a folder.
        if (errno != EEXIST)
            return lastError();
        if (auto other = folderAt(*folder); !other)
            return other;
    }
    return {};
}

}  // namespace tavorix::PrivateFolder
