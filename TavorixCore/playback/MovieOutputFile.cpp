#include "playback/MovieOutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "playback/FFmpeg.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

namespace tavorix {

namespace {

constexpr int bufferSize = 1 << 16;

// FFmpeg 7 made the written bytes const.
#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WrittenBytes = const uint8_t*;
#else
using WrittenBytes = uint8_t*;
#endif

int descriptor(void* opaque) {
    return int(reinterpret_cast<intptr_t>(opaque));
}

int writeAll(void* opaque, WrittenBytes bytes, int size) {
    const int fd = descriptor(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t put = ::write(fd, bytes + done, std::size_t(size - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return AVERROR(errno);
        done += int(put);
    }
    return done;
}

int64_t seekTo(void* opaque, int64_t offset, int whence) {
    const int fd = descriptor(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

}  // namespace

MovieOutputFile::Result MovieOutputFile::create(const QString& path, Creation creation) {
    const QByteArray file = QFile::encodeName(path);
    const int flags = creation == Creation::exclusive
                          ? O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC
                          : O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    const mode_t mode = creation == Creation::exclusive ? 0600 : 0666;
    const int fd = ::open(file.constData(), flags, mode);
    if (fd < 0)
        return MovieError::fromCode(AVERROR(errno));
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    AVIOContext* io = buffer == nullptr ? nullptr
                                        : avio_alloc_context(buffer, bufferSize, 1,
                                                             reinterpret_cast<void*>(intptr_t(fd)),
                                                             nullptr, &writeAll, &seekTo);
    if (io == nullptr) {
        av_free(buffer);
        ::close(fd);
        ::unlink(file.constData());
        return MovieError::fromCode(AVERROR(ENOMEM));
    }
    return std::unique_ptr<MovieOutputFile>(new MovieOutputFile(fd, io));
}

MovieOutputFile::~MovieOutputFile() {
    if (io_ != nullptr) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    if (fd_ >= 0)
        ::close(fd_);
}

Result<void, MovieError> MovieOutputFile::close() {
    if (fd_ < 0)
        return {};
    avio_flush(io_);
    const int failure = io_->error;
    const int fd = fd_;
    fd_ = -1;
    const bool closed = ::close(fd) == 0;
    if (failure < 0)
        return MovieError::fromCode(failure);
    if (!closed)
        return MovieError::fromCode(AVERROR(errno));
    return {};
}

}  // namespace tavorix
