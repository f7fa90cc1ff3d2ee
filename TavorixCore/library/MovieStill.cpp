/*
 * Opens a movie, takes one frame at a time rounded to the movie's ticks and passes it to JpegFile
 * to be rendered and written. Each step that fails ends the work with its own error, before the
 * output is touched if no frame was obtained.
 */
#include "library/MovieStill.h"

#include <cmath>

#include "imaging/recipe/Image.h"
#include "library/JpegFile.h"
#include "playback/FFmpegMovie.h"

namespace tavorix {

double movieTicks(double seconds) {
    // For example 1.2345 s is 740.7 ticks, rounded to 741, which gives 1.235 s.
    return std::round(seconds * 600) / 600;
}

Result<void, LibraryError> writeMovieStill(const QString& movie, double seconds,
                                           std::optional<QSize> fitWithin, double quality,
                                           const QString& out) {
    const auto opened = FFmpegMovie::open(movie);
    if (!opened)
        return LibraryError::fromMovie(opened.error());
    const auto frame = opened.value()->frame(movieTicks(seconds), fitWithin);
    if (!frame)
        return LibraryError::fromMovie(frame.error());
    const PixelBuffer& pixels = *frame;
    const Image picture = Image::fromPixelBuffer(pixels);
    return JpegFile::write(picture, picture.extent(), out, quality,
                           QStringLiteral("elmenteni a képet"));
}

}  // namespace tavorix
