#pragma once

#include <QSize>
#include <QString>
#include <memory>
#include <optional>

#include "base/PixelBufferPool.h"
#include "base/Result.h"
#include "playback/FFmpeg.h"
#include "playback/FrameTimeline.h"
#include "playback/MovieError.h"
#include "playback/MovieReader.h"
#include "playback/VideoTrack.h"

namespace tavorix {

// Reads the first video track of a movie file with FFmpeg and decodes it forward. Each decoded
// picture is converted once, straight into a pooled BGRA buffer of square pixels (a track with
// wide or narrow pixels is stretched to its display width); nothing else copies it. A picture
// format the converter cannot take fails with the unsupported-format error. Frames without a
// timestamp follow the one before by a frame duration.
// A damaged packet is skipped; a file that ends early (truncated) ends the track there.
// Queue: used by one caller at a time.
class FFmpegMovieReader : public MovieReader {
public:
    struct Options {
        int threads = 1;                 // decoder threads
        std::optional<QSize> fitWithin;  // frames scaled down (aspect kept) to fit, when given
    };
    using Result = tavorix::Result<std::unique_ptr<FFmpegMovieReader>, MovieError>;

    // Fails with the corrupt-file error for a file that is not a movie, has no video track or
    // one larger than 8192 pixels a side.
    static Result open(const QString& path, Options options);
    ~FFmpegMovieReader() override;

    const VideoTrack& track() const { return track_; }

    std::optional<Frame> next() override;
    std::optional<MovieError> failure() const override { return failure_; }

    // The frame shown at `seconds` on the movie's timeline: the latest frame whose time is at
    // most `seconds`, or the first frame when every frame comes later. Reading continues after it.
    std::optional<Frame> frameAt(double seconds);

private:
    FFmpegMovieReader(FFmpeg::Input input, FFmpeg::Codec codec, int stream, VideoTrack track,
                      Options options);
    std::optional<Frame> decode();
    bool feedPacket();
    using Converted = tavorix::Result<PixelBuffer, MovieError>;
    // The frame in square pixels (its pixel aspect applied), fitted, in a pooled BGRA buffer.
    Converted convert(AVFrame& frame);

    FFmpeg::Input input_;
    FFmpeg::Codec codec_;
    const int stream_;
    const VideoTrack track_;
    const AVRational timeBase_;
    const Options options_;
    FrameTimeline timeline_;
    FFmpeg::Packet packet_ = FFmpeg::makePacket();
    FFmpeg::Frame frame_ = FFmpeg::makeFrame();
    // What the scaler was made for: the decoded picture, the output size and the colour rule.
    struct ScalerKey {
        int width = 0;
        int height = 0;
        int format = -1;
        int outWidth = 0;
        int outHeight = 0;
        int matrix = 0;
        bool fullRange = false;
        friend bool operator==(const ScalerKey&, const ScalerKey&) = default;
    };
    FFmpeg::Scaler scaler_;
    ScalerKey scalerKey_;
    std::shared_ptr<PixelBufferPool> pool_;
    std::optional<Frame> pending_;  // decoded ahead by frameAt, returned by the next `next`
    bool drained_ = false;          // the end of the file has been handed to the decoder
    std::optional<MovieError> failure_;
};

}  // namespace tavorix
