#pragma once

#include <QByteArray>
#include <QString>
#include <system_error>

#include "base/Result.h"

namespace tavorix {

// A library's own small file (an index) as it was found: missing, a regular file with its
// bytes, or something else under that name (a folder, a pipe, a device) that is never read.
struct RegularFile {
    enum class Kind { missing, regular, other };

    Kind kind = Kind::missing;
    QByteArray bytes;  // only for a regular file

    // Opens without waiting (a pipe with no writer does not block) and reads only a regular
    // file; the system's error when the name cannot be opened or read.
    static Result<RegularFile, std::error_code> read(const QString& path);
};

}  // namespace tavorix
