#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "playback/FFmpeg.h"
#include "playback/MovieWriter.h"

namespace tavorix::tool {

// Writes BGRA frames without loss, for measuring what a picture shows frame by frame: FFV1
// (intra only, RGB) into a Matroska file. The colour channels come back exactly; alpha is
// dropped. Frames are stamped at their own times; the track ends with the last one.
// Queue: used by one caller at a time.
class LosslessMovieWriter : public MovieWriter {
public:
    static Result create(const QString& path, int width, int height);

    tavorix::Result<void, MovieError> append(const PixelBuffer& pixels, MediaTime time) override;
    tavorix::Result<void, MovieError> finish(MediaTime end) override;

private:
    LosslessMovieWriter(FFmpeg::Output output, FFmpeg::Codec codec, FFmpeg::Frame picture)
        : output_(std::move(output)), codec_(std::move(codec)), picture_(std::move(picture)) {}
    // Writes out every packet the encoder has ready.
    tavorix::Result<void, MovieError> drain();

    FFmpeg::Output output_;
    FFmpeg::Codec codec_;
    FFmpeg::Frame picture_;
    FFmpeg::Packet packet_ = FFmpeg::makePacket();
    std::optional<int64_t> lastTime_;  // in ticks of 1/600 s
};

}  // namespace tavorix::tool
