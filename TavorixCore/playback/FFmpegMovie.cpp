#include "playback/FFmpegMovie.h"

#include "playback/FFmpegMovieReader.h"

namespace tavorix {

FFmpegMovie::Result FFmpegMovie::open(const QString& path, int decoderThreads) {
    auto reader = FFmpegMovieReader::open(path, {decoderThreads, std::nullopt});
    if (auto* error = std::get_if<MovieError>(&reader))
        return *error;
    const VideoTrack track = std::get<0>(reader)->track();
    return std::shared_ptr<FFmpegMovie>(new FFmpegMovie(path, track, decoderThreads));
}

MovieAsset::ReaderResult FFmpegMovie::makeReader() const {
    auto reader = FFmpegMovieReader::open(path_, {decoderThreads_, std::nullopt});
    if (auto* error = std::get_if<MovieError>(&reader))
        return *error;
    return std::unique_ptr<MovieReader>(std::move(std::get<0>(reader)));
}

FFmpegMovie::FrameResult FFmpegMovie::frame(double seconds, std::optional<QSize> fitWithin) const {
    // The bounds apply to the upright picture; the reader scales the stored one.
    if (fitWithin && track_.rotation % 180 != 0)
        fitWithin = fitWithin->transposed();
    auto opened = FFmpegMovieReader::open(path_, {decoderThreads_, fitWithin});
    if (auto* error = std::get_if<MovieError>(&opened))
        return *error;
    auto& reader = *std::get<0>(opened);
    auto found = reader.frameAt(seconds);
    if (!found)
        return reader.failure().value_or(MovieError::corruptFile());
    auto upright = track_.upright(found->pixels);
    if (!upright)
        return MovieError::fromCode(AVERROR(ENOMEM));
    return *upright;
}

}  // namespace tavorix
