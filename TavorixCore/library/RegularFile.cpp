#include "library/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace tavorix {

namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

}  // namespace

Result<RegularFile, std::error_code> RegularFile::read(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return RegularFile{};
        return lastError();
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const std::error_code error = lastError();
        ::close(fd);
        return error;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return RegularFile{Kind::other, {}};
    }
    RegularFile file{Kind::regular, {}};
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const std::error_code error = lastError();
            ::close(fd);
            return error;
        }
        if (got == 0)
            break;
        file.bytes.append(chunk, qsizetype(got));
    }
    ::close(fd);
    return file;
}

}  // namespace tavorix
