/*
 * Opens a movie through FFmpegMovieReader and turns its result into a plain pointer: a failure is
 * printed to stderr and becomes null.
 */
#include "InputMovie.h"

#include <cstdio>

namespace tavorix::tool {

std::unique_ptr<FFmpegMovieReader> openInputMovie(const std::string& path) {
    auto reader = FFmpegMovieReader::open(QString::fromStdString(path), {});
    if (!reader) {
        std::fprintf(stderr, "Nem sikerült beolvasni a fájlt: %s. %s\n", path.c_str(),
                     reader.error().description.toUtf8().constData());
        return nullptr;
    }
    return std::move(*reader);
}

}  // namespace tavorix::tool
