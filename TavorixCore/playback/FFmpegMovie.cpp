#include "playback/FFmpegMovie.h"

#include "playback/FFmpegMovieReader.h"

namespace tavorix {

FFmpegMovie::Result FFmpegMovie::open(const QString& path, int decoderThreads) {
    auto reader = FFmpegMovieReader::open(path, {decoderThreads, std::nullopt});
    if (!reader)
        return reader.error();
    const VideoTrack track = reader.value()->track();
    return std::shared_ptr<FFmpegMovie>(new FFmpegMovie(path, track, decoderThreads));
}

MovieAsset::ReaderResult FFmpegMovie::makeReader() const {
    auto reader = FFmpegMovieReader::open(path_, {decoderThreads_, std::nullopt});
    if (!reader)
        return reader.error();
    return std::unique_ptr<MovieReader>(std::move(*reader));
}

FFmpegMovie::FrameResult FFmpegMovie::frame(double seconds, std::optional<QSize> fitWithin) const {
    // The bounds apply to the upright picture; the reader scales the stored one.
    if (fitWithin && track_.rotation % 180 != 0)
        fitWithin = fitWithin->transposed();
    auto opened = FFmpegMovieReader::open(path_, {decoderThreads_, fitWithin});
    if (!opened)
        return opened.error();
    auto& reader = **opened;
    auto found = reader.frameAt(seconds);
    if (!found)
        return reader.failure().value_or(MovieError::corruptFile());
    auto upright = track_.upright(found->pixels);
    if (!upright)
        return MovieError::fromCode(AVERROR(ENOMEM));
    return *upright;
}

}  // namespace tavorix
