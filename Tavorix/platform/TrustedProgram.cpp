#include "platform/TrustedProgram.h"

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>

namespace tavorix {
namespace {

constexpr unsigned rootUser = 0;

bool rootOnly(const TrustedProgram::Facts& facts) {
    return facts.owner == rootUser && !facts.writableByOthers;
}

}  // namespace

const QStringList& TrustedProgram::systemFolders() {
    static const QStringList folders{"/usr/sbin", "/usr/bin", "/sbin", "/bin"};
    return folders;
}

QString TrustedProgram::find(const QString& name, const QStringList& folders,
                             const Inspect& inspect) {
    // Every folder from `folder` up to the root is root's alone.
    auto rootsAllTheWay = [&](QString folder) {
        while (true) {
            const auto facts = inspect(folder);
            if (!facts || !rootOnly(*facts))
                return false;
            if (facts->canonicalPath == "/" || folder == "/")
                return true;
            folder = QFileInfo(facts->canonicalPath).path();
        }
    };
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(name);
        const auto program = inspect(path);
        if (!program || !program->executable || !rootOnly(*program))
            continue;
        // Both the folder of the name and that of the file it leads to.
        if (rootsAllTheWay(folder) && rootsAllTheWay(QFileInfo(program->canonicalPath).path())) {
            // Run by the name looked up: some programs (kmod's modprobe) act on their name.
            return path;
        }
    }
    return {};
}

std::optional<TrustedProgram::Facts> TrustedProgram::inspectFile(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    struct stat status {};
    if (canonical.isEmpty() || ::stat(QFile::encodeName(canonical).constData(), &status) != 0)
        return std::nullopt;
    return Facts{canonical, unsigned(status.st_uid), (status.st_mode & (S_IWGRP | S_IWOTH)) != 0,
                 S_ISDIR(status.st_mode) || (status.st_mode & S_IXUSR) != 0};
}

}  // namespace tavorix
