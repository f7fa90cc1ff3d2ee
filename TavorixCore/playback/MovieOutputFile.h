#pragma once

#include <QString>
#include <memory>

#include "base/Result.h"
#include "playback/MovieError.h"

struct AVIOContext;

namespace tavorix {

// The file a muxer writes, on a descriptor of our own behind FFmpeg's I/O context, so that how
// the file is made is ours: a private file is created exclusively with mode 0600 and never
// through a symbolic link; a replaced one is truncated with the usual mode. Every write and
// seek goes straight to the descriptor (no buffering beyond FFmpeg's own), and the first
// failure stays in the context's error for the muxer to report.
// Queue: used by one caller at a time, together with the muxer it serves.
class MovieOutputFile {
public:
    enum class Creation {
        replacing,  // an existing file is truncated; mode 0666 less the umask
        exclusive,  // fails when anything is at the path; mode 0600; no symlink followed
    };
    using Result = tavorix::Result<std::unique_ptr<MovieOutputFile>, MovieError>;

    // Fails with the file system's error.
    static Result create(const QString& path, Creation creation);
    ~MovieOutputFile();
    MovieOutputFile(const MovieOutputFile&) = delete;
    MovieOutputFile& operator=(const MovieOutputFile&) = delete;

    // For AVFormatContext::pb, with AVFMT_FLAG_CUSTOM_IO set; it stays ours.
    AVIOContext* io() const { return io_; }
    // Writes out what the context still buffers and closes the file; the first error of any
    // write, or of the close.
    tavorix::Result<void, MovieError> close();

private:
    MovieOutputFile(int fd, AVIOContext* io) : fd_(fd), io_(io) {}

    int fd_;
    AVIOContext* io_;
};

}  // namespace tavorix
