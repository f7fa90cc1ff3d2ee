/*
 * Reads a whole file into memory after making sure that it is a regular one. A missing name and a
 * non-regular file are results, not errors; other failures carry the system's code.
 */
#include "library/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "library/Descriptor.h"

namespace tavorix {

namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

}  // namespace

Result<RegularFile, std::error_code> RegularFile::read(const QString& path) {
    const Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return RegularFile{};
        return lastError();
    }
    struct stat status {};
    // The type is asked of the open descriptor, not of the path, so the answer holds for the very
    // file read below even if the name is replaced meanwhile.
    if (::fstat(fd.get(), &status) != 0)
        return lastError();
    if (!S_ISREG(status.st_mode))
        return RegularFile{Kind::other, {}};
    RegularFile file{Kind::regular, {}};
    char chunk[64 * 1024];
    // read() may give less than a full chunk, so only 0 means the end; an interrupted call is
    // repeated.
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return lastError();
        if (got == 0)
            break;
        file.bytes.append(chunk, qsizetype(got));
    }
    return file;
}

}  // namespace tavorix
