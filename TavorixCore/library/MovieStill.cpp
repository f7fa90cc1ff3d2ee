#include "library/MovieStill.h"

#include <cmath>

#include "imaging/Image.h"
#include "imaging/RenderContext.h"
#include "playback/FFmpegMovie.h"

namespace tavorix {

double movieTicks(double seconds) {
    return std::round(seconds * 600) / 600;
}

std::optional<LibraryError> writeMovieStill(const QString& movie, double seconds,
                                            std::optional<QSize> fitWithin, double quality,
                                            const QString& out) {
    const auto opened = FFmpegMovie::open(movie);
    if (const auto* error = std::get_if<MovieError>(&opened))
        return LibraryError::fromMovie(*error);
    const auto frame = std::get<0>(opened)->frame(movieTicks(seconds), fitWithin);
    if (const auto* error = std::get_if<MovieError>(&frame))
        return LibraryError::fromMovie(*error);
    const PixelBuffer& pixels = std::get<PixelBuffer>(frame);
    const Image picture = Image::fromPixelBuffer(pixels);
    if (!RenderContext::writeJPEG(picture, picture.extent(), out, quality)) {
        return LibraryError::unknownWrite(out);
    }
    return std::nullopt;
}

}  // namespace tavorix
