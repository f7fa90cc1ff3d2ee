/*
 * Encodes BGRA frames as FFV1 and muxes them into a Matroska file through FFmpeg. The static
 * factory prepares encoder, stream, file and reusable frame, and builds a writer only once the
 * header is written, so an existing writer is ready for frames. Each append copies one picture
 * into that frame, sends it and drains the packets that are ready. A closing finish flushes the
 * encoder and writes the trailer; it comes last, since a flushed encoder takes no more frames.
 */
#include "LosslessMovieWriter.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

namespace tavorix::tool {
namespace {

// Frame times are counted in 1/600 s: a frame at 1/30 s gets tick 20, one at 1/25 s tick 24, both
// without rounding.
constexpr AVRational tickBase{1, 600};
// On a little-endian machine FFmpeg's 0RGB32 is B, G, R, unused in memory: a BGRA row as it is.
constexpr AVPixelFormat format = AV_PIX_FMT_0RGB32;

}  // namespace

MovieWriter::Result LosslessMovieWriter::create(const QString& path, int width, int height) {
    FFmpeg::silenceLog();
    const QByteArray file = path.toUtf8();
    AVFormatContext* raw = nullptr;
    if (const int failed =
            avformat_alloc_output_context2(&raw, nullptr, "matroska", file.constData());
        failed < 0)
        return MovieError::fromCode(failed);
    FFmpeg::Output output(raw);
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (encoder == nullptr)
        return MovieError::unsupportedFormat(QStringLiteral("FFV1"));
    FFmpeg::Codec codec(avcodec_alloc_context3(encoder));
    FFmpeg::Frame picture = FFmpeg::makeFrame();
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (!codec || !picture || stream == nullptr)
        return MovieError::fromCode(AVERROR(ENOMEM));
    codec->width = width;
    codec->height = height;
    codec->pix_fmt = format;
    codec->time_base = tickBase;
    codec->thread_count = 2;
    av_opt_set_int(codec->priv_data, "slices", 4, 0);
    av_opt_set_int(codec->priv_data, "level", 3, 0);
    // Has to be set before avcodec_open2, because the encoder decides there whether its headers go
    // into extradata, from which the container takes them.
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int failed = avcodec_open2(codec.get(), encoder, nullptr); failed < 0)
        return MovieError::unsupportedFormat(FFmpeg::describe(failed));
    if (const int failed = avcodec_parameters_from_context(stream->codecpar, codec.get());
        failed < 0)
        return MovieError::fromCode(failed);
    stream->time_base = tickBase;
    if (const int failed = avio_open(&output->pb, file.constData(), AVIO_FLAG_WRITE); failed < 0)
        return MovieError::fromCode(failed);
    if (const int failed = avformat_write_header(output.get(), nullptr); failed < 0)
        return MovieError::fromCode(failed);
    picture->width = width;
    picture->height = height;
    picture->format = format;
    // Allocates by the size and format just set, so those three come first.
    if (const int failed = av_frame_get_buffer(picture.get(), 0); failed < 0)
        return MovieError::fromCode(failed);
    return std::unique_ptr<MovieWriter>(
        new LosslessMovieWriter(std::move(output), std::move(codec), std::move(picture)));
}

tavorix::Result<void, MovieError> LosslessMovieWriter::append(const PixelBuffer& pixels,
                                                              MediaTime time) {
    if (pixels.width() != codec_->width || pixels.height() != codec_->height ||
        pixels.format() != PixelBuffer::Format::BGRA8)
        return MovieError::unsupportedFormat(QStringLiteral("a frame of another size"));
    const int64_t ticks = std::llround(time.seconds() * tickBase.den);
    // A frame that rounds to the tick of the last one, or to an earlier one, is dropped and counts
    // as success, as the encoder needs rising timestamps. After tick 20, a frame at 0.0341 s
    // rounds to 20 and is skipped.
    if (lastTime_ && ticks <= *lastTime_)
        return {};
    // The encoder may still hold a reference to the previous picture; this gives the frame a
    // buffer of its own before it is overwritten.
    if (const int failed = av_frame_make_writable(picture_.get()); failed < 0)
        return MovieError::fromCode(failed);
    // Copied row by row, since the two buffers may pad their rows differently; 4 is the bytes in a
    // pixel.
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(picture_->data[0] + std::ptrdiff_t(y) * picture_->linesize[0], pixels.row(y),
                    std::size_t(pixels.width()) * 4);
    picture_->pts = ticks;
    lastTime_ = ticks;
    if (const int failed = avcodec_send_frame(codec_.get(), picture_.get()); failed < 0)
        return MovieError::fromCode(failed);
    return drain();
}

tavorix::Result<void, MovieError> LosslessMovieWriter::drain() {
    for (;;) {
        const int received = avcodec_receive_packet(codec_.get(), packet_.get());
        // EAGAIN means the encoder wants another frame first, EOF that a flush is complete; both
        // are a normal end.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return {};
        if (received < 0)
            return MovieError::fromCode(received);
        packet_->stream_index = 0;
        // Writing the header may have changed the stream's time base. Matroska counts in
        // milliseconds, so tick 20 of 600 becomes 33.
        av_packet_rescale_ts(packet_.get(), codec_->time_base, output_->streams[0]->time_base);
        if (const int failed = av_interleaved_write_frame(output_.get(), packet_.get()); failed < 0)
            return MovieError::fromCode(failed);
    }
}

tavorix::Result<void, MovieError> LosslessMovieWriter::finish(MediaTime) {
    // A null frame starts the flush; the packets it releases must be written before the trailer.
    if (const int failed = avcodec_send_frame(codec_.get(), nullptr); failed < 0)
        return MovieError::fromCode(failed);
    if (auto drained = drain(); !drained)
        return drained;
    if (const int failed = av_write_trailer(output_.get()); failed < 0)
        return MovieError::fromCode(failed);
    return {};
}

}  // namespace tavorix::tool
