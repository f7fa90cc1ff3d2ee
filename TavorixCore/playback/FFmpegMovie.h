#pragma once

#include <QSize>
#include <QString>
#include <memory>
#include <optional>

#include "base/PixelBuffer.h"
#include "base/Result.h"
#include "playback/MovieAsset.h"

namespace tavorix {

// A movie file read with FFmpeg: its first video track, readers of it, and single frames.
// Thread safety: const; each call opens the file anew, so any thread may call at any time.
class FFmpegMovie : public MovieAsset {
public:
    using Result = tavorix::Result<std::shared_ptr<FFmpegMovie>, MovieError>;
    using FrameResult = tavorix::Result<PixelBuffer, MovieError>;

    // Fails for a missing file with the file system's error, and with the corrupt-file error
    // for a file that is not a movie or has no video track.
    static Result open(const QString& path, int decoderThreads = 1);

    const VideoTrack& track() const override { return track_; }
    // Frames as stored (not turned by the track's rotation), at the natural size.
    ReaderResult makeReader() const override;

    // The frame shown at `seconds` on the movie's timeline (the latest frame at or before it, the
    // first frame when there is none before), turned upright, and scaled down with its aspect
    // kept to fit within `fitWithin` when given.
    FrameResult frame(double seconds, std::optional<QSize> fitWithin = std::nullopt) const;

    const QString& path() const { return path_; }

private:
    FFmpegMovie(QString path, VideoTrack track, int decoderThreads)
        : path_(std::move(path)), track_(track), decoderThreads_(decoderThreads) {}

    const QString path_;
    const VideoTrack track_;
    const int decoderThreads_;
};

}  // namespace tavorix
