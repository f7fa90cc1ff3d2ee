#pragma once

#include <QString>
#include <optional>

#include "playback/FFmpeg.h"
#include "playback/MovieOutputFile.h"
#include "playback/MovieWriter.h"

namespace tavorix {

// The movie writer on FFmpeg: libx264 into the QuickTime container. Frames are converted from
// BGRA to 4:2:0 YUV with the BT.709 matrix in video range, and the track is tagged BT.709; the
// movie carries the time it was made. A fragmented movie is rewritten by `finish` as a plain
// one, through a hidden neighbour that replaces it once whole.
// Queue: used by one caller at a time.
class FFmpegMovieWriter : public MovieWriter {
public:
    // Fails with the file system's error when the file cannot be made (for an exclusive one,
    // also when anything is at the path), and with
    // MovieError::Kind::unsupportedFormat when the encoder refuses the size.
    static Result create(const QString& path, const Settings& settings);
    static Factory factory() { return &FFmpegMovieWriter::create; }
    ~FFmpegMovieWriter() override;

    tavorix::Result<void, MovieError> append(const PixelBuffer& pixels, MediaTime time) override;
    tavorix::Result<void, MovieError> finish(MediaTime end) override;

private:
    FFmpegMovieWriter(QString path, std::unique_ptr<MovieOutputFile> file, FFmpeg::Output output,
                      FFmpeg::Codec codec, FFmpeg::Frame picture, const Settings& settings);
    tavorix::Result<void, MovieError> drain();
    tavorix::Result<void, MovieError> writeHeld(int64_t nextTime);
    tavorix::Result<void, MovieError> rewritePlain() const;
    int64_t ticks(MediaTime time) const;

    const QString path_;
    std::unique_ptr<MovieOutputFile> file_;  // outlives the muxer that writes to it
    FFmpeg::Output output_;
    FFmpeg::Codec codec_;
    FFmpeg::Frame picture_;
    FFmpeg::Packet packet_ = FFmpeg::makePacket();
    // The newest encoded packet, written once the next one (or the end) gives its duration.
    FFmpeg::Packet held_ = FFmpeg::makePacket();
    bool holding_ = false;
    const Settings settings_;
    std::optional<int64_t> lastTime_;  // in encoder ticks
    bool finished_ = false;
};

}  // namespace tavorix
