#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tavorix {

// Finds a program that is safe to run as root: in a system folder, and neither the program
// (symbolic links followed) nor any folder above it may be changed by anyone but root.
// Thread safety: stateless.
class TrustedProgram {
public:
    // What the file system says about one path; none when it does not exist.
    struct Facts {
        QString canonicalPath;          // symbolic links resolved
        unsigned owner = 0;             // user id
        bool writableByOthers = false;  // group or others may write
        bool executable = false;
    };
    using Inspect = std::function<std::optional<Facts>(const QString& path)>;

    // The system folders looked in, in order: /usr/sbin, /usr/bin, /sbin, /bin.
    static const QStringList& systemFolders();
    // The path (folder and name, links left as they are) of the first trusted `name` in
    // `folders`; empty when there is none.
    static QString find(const QString& name, const QStringList& folders = systemFolders(),
                        const Inspect& inspect = inspectFile);
    // The real file system's answer (stat after resolving links).
    static std::optional<Facts> inspectFile(const QString& path);
};

}  // namespace tavorix
