#include "playback/FFmpegMovieReader.h"

#include <algorithm>
#include <cmath>
#include <span>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

namespace tavorix {

namespace {

constexpr int poolIdleBuffers = 4;
// Larger pictures are refused as damaged: no real movie has them, and their buffers would be
// gigabytes.
constexpr int largestSide = 8192;

bool usableSize(int width, int height) {
    return width > 0 && height > 0 && width <= largestSide && height <= largestSide;
}

// The first video stream that is a real track (not a cover picture), or -1.
int firstVideoStream(const AVFormatContext& input) {
    for (unsigned i = 0; i < input.nb_streams; ++i) {
        const AVStream* stream = input.streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            return int(i);
        }
    }
    return -1;
}

// The stream's display matrix side data; empty when it has none. FFmpeg 6.1 moved stream side
// data into the codec parameters.
std::span<const uint8_t> displayMatrix(const AVStream& stream) {
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 31, 100)
    const AVPacketSideData* data =
        av_packet_side_data_get(stream.codecpar->coded_side_data,
                                stream.codecpar->nb_coded_side_data, AV_PKT_DATA_DISPLAYMATRIX);
    if (data == nullptr)
        return {};
    return {data->data, data->size};
#else
    std::size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (data == nullptr)
        return {};
    return {data, size};
#endif
}

int clockwiseRotation(const AVStream& stream) {
    const std::span<const uint8_t> matrix = displayMatrix(stream);
    if (matrix.size() < 9 * sizeof(int32_t))
        return 0;
    const double counterclockwise =
        av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix.data()));
    if (!std::isfinite(counterclockwise))
        return 0;
    const int quarters = int(std::lround(-counterclockwise / 90.0));
    return ((quarters % 4) + 4) % 4 * 90;
}

// Width over height of a stored pixel, from the stream or else from the frame; 1 when unknown.
double pixelAspect(AVFormatContext& input, AVStream& stream, AVFrame* frame) {
    const AVRational aspect = av_guess_sample_aspect_ratio(&input, &stream, frame);
    if (aspect.num <= 0 || aspect.den <= 0)
        return 1;
    return av_q2d(aspect);
}

double frameRate(const AVStream& stream) {
    for (const AVRational rate : {stream.avg_frame_rate, stream.r_frame_rate}) {
        if (rate.num > 0 && rate.den > 0)
            return av_q2d(rate);
    }
    return 0;
}

VideoTrack describeTrack(AVFormatContext& input, AVStream& stream) {
    VideoTrack track;
    const double timeBase = av_q2d(stream.time_base);
    if (stream.start_time != AV_NOPTS_VALUE)
        track.start = double(stream.start_time) * timeBase;
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0) {
        track.duration = double(stream.duration) * timeBase;
    } else if (input.duration != AV_NOPTS_VALUE && input.duration > 0) {
        const double fileStart =
            input.start_time == AV_NOPTS_VALUE ? 0.0 : double(input.start_time) / AV_TIME_BASE;
        track.duration =
            std::max(0.0, double(input.duration) / AV_TIME_BASE - (track.start - fileStart));
    }
    track.width = stream.codecpar->width;
    track.height = stream.codecpar->height;
    track.rotation = clockwiseRotation(stream);
    track.pixelAspect = pixelAspect(input, stream, nullptr);
    return track;
}

QSize fitted(int width, int height, const std::optional<QSize>& bounds) {
    if (!bounds || bounds->width() <= 0 || bounds->height() <= 0)
        return {width, height};
    const double scale =
        std::min({1.0, double(bounds->width()) / width, double(bounds->height()) / height});
    return {std::max(1, int(std::lround(width * scale))),
            std::max(1, int(std::lround(height * scale)))};
}

bool isFullRange(const AVFrame& frame) {
    switch (frame.format) {
        case AV_PIX_FMT_YUVJ420P:
        case AV_PIX_FMT_YUVJ422P:
        case AV_PIX_FMT_YUVJ444P:
        case AV_PIX_FMT_YUVJ440P:
            return true;
        default:
            return frame.color_range == AVCOL_RANGE_JPEG;
    }
}

// The YUV matrix of a frame; untagged pictures follow the usual rule of HD versus SD.
int colorMatrix(const AVFrame& frame) {
    switch (frame.colorspace) {
        case AVCOL_SPC_BT709:
            return SWS_CS_ITU709;
        case AVCOL_SPC_BT470BG:
        case AVCOL_SPC_SMPTE170M:
            return SWS_CS_ITU601;
        case AVCOL_SPC_SMPTE240M:
            return SWS_CS_SMPTE240M;
        case AVCOL_SPC_BT2020_NCL:
        case AVCOL_SPC_BT2020_CL:
            return SWS_CS_BT2020;
        default:
            return frame.height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

}  // namespace

FFmpegMovieReader::Result FFmpegMovieReader::open(const QString& path, Options options) {
    FFmpeg::silenceLog();
    AVFormatContext* raw = nullptr;
    const QByteArray file = path.toUtf8();
    const int opened = avformat_open_input(&raw, file.constData(), nullptr, nullptr);
    if (opened < 0) {
        if (opened == AVERROR(ENOENT) || opened == AVERROR(EACCES) || opened == AVERROR(EPERM)) {
            return MovieError::fromCode(opened);
        }
        return MovieError::corruptFile();
    }
    FFmpeg::Input input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return MovieError::corruptFile();

    const int index = firstVideoStream(*input);
    if (index < 0)
        return MovieError::corruptFile();
    AVStream* stream = input->streams[index];
    const VideoTrack track = describeTrack(*input, *stream);
    if (!usableSize(track.width, track.height) || !usableSize(track.displayWidth(), track.height))
        return MovieError::corruptFile();

    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (decoder == nullptr)
        return MovieError::corruptFile();
    FFmpeg::Codec codec(avcodec_alloc_context3(decoder));
    if (!codec)
        return MovieError::fromCode(AVERROR(ENOMEM));
    if (avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0) {
        return MovieError::corruptFile();
    }
    codec->pkt_timebase = stream->time_base;
    codec->thread_count = std::max(1, options.threads);
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return MovieError::corruptFile();

    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (int(i) != index)
            input->streams[i]->discard = AVDISCARD_ALL;
    }
    return std::unique_ptr<FFmpegMovieReader>(new FFmpegMovieReader(
        std::move(input), std::move(codec), index, track, std::move(options)));
}

FFmpegMovieReader::FFmpegMovieReader(FFmpeg::Input input, FFmpeg::Codec codec, int stream,
                                     VideoTrack track, Options options)
    : input_(std::move(input)),
      codec_(std::move(codec)),
      stream_(stream),
      track_(track),
      timeBase_(input_->streams[stream]->time_base),
      options_(std::move(options)),
      timeline_(track.start, frameRate(*input_->streams[stream])) {}

FFmpegMovieReader::~FFmpegMovieReader() = default;

std::optional<MovieReader::Frame> FFmpegMovieReader::next() {
    if (pending_) {
        auto frame = std::move(pending_);
        pending_.reset();
        return frame;
    }
    return decode();
}

std::optional<MovieReader::Frame> FFmpegMovieReader::frameAt(double seconds) {
    if (failure_)
        return std::nullopt;
    pending_.reset();
    const auto target = int64_t(std::floor(seconds / av_q2d(timeBase_)));
    if (av_seek_frame(input_.get(), stream_, target, AVSEEK_FLAG_BACKWARD) >= 0) {
        avcodec_flush_buffers(codec_.get());
        drained_ = false;
    }
    constexpr double sameTime = 1e-6;
    std::optional<Frame> previous;
    while (auto frame = decode()) {
        if (frame->time > seconds + sameTime) {
            if (!previous)
                return frame;
            pending_ = std::move(frame);
            return previous;
        }
        previous = std::move(frame);
    }
    return failure_ ? std::nullopt : previous;
}

std::optional<MovieReader::Frame> FFmpegMovieReader::decode() {
    while (!failure_) {
        const int received = avcodec_receive_frame(codec_.get(), frame_.get());
        if (received == 0) {
            const int64_t stamp = frame_->best_effort_timestamp != AV_NOPTS_VALUE
                                      ? frame_->best_effort_timestamp
                                      : frame_->pts;
            auto pixels = convert(*frame_);
            av_frame_unref(frame_.get());
            if (!pixels) {
                failure_ = pixels.error();
                return std::nullopt;
            }
            const double time = timeline_.timeOf(
                stamp == AV_NOPTS_VALUE ? std::nullopt
                                        : std::optional<double>(double(stamp) * av_q2d(timeBase_)));
            return Frame{time, std::move(*pixels)};
        }
        if (received == AVERROR_EOF)
            return std::nullopt;
        if (received == AVERROR(EAGAIN)) {
            if (!feedPacket())
                return std::nullopt;
            continue;
        }
        if (received == AVERROR_INVALIDDATA)
            continue;
        failure_ = MovieError::fromCode(received);
    }
    return std::nullopt;
}

// Hands the decoder its next packet of the track, or the end of the stream. False when there
// is nothing more to give or reading failed.
bool FFmpegMovieReader::feedPacket() {
    if (drained_)
        return false;
    while (true) {
        const int read = av_read_frame(input_.get(), packet_.get());
        if (read < 0) {
            // The end of the data, also of a file cut short, ends the track normally.
            const bool atEnd =
                read == AVERROR_EOF || (input_->pb != nullptr && avio_feof(input_->pb));
            if (!atEnd) {
                failure_ = MovieError::fromCode(read);
                return false;
            }
            drained_ = true;
            avcodec_send_packet(codec_.get(), nullptr);
            return true;
        }
        if (packet_->stream_index != stream_) {
            av_packet_unref(packet_.get());
            continue;
        }
        const int sent = avcodec_send_packet(codec_.get(), packet_.get());
        av_packet_unref(packet_.get());
        if (sent == 0 || sent == AVERROR_INVALIDDATA)
            return true;
        failure_ = MovieError::fromCode(sent);
        return false;
    }
}

FFmpegMovieReader::Converted FFmpegMovieReader::convert(AVFrame& frame) {
    const int squareWidth =
        tavorix::squareWidth(frame.width, pixelAspect(*input_, *input_->streams[stream_], &frame));
    if (!usableSize(frame.width, frame.height) || !usableSize(squareWidth, frame.height))
        return MovieError::corruptFile();
    const QSize size = fitted(squareWidth, frame.height, options_.fitWithin);
    const MovieError outOfMemory = MovieError::fromCode(AVERROR(ENOMEM));
    if (!pool_ || pool_->width() != size.width() || pool_->height() != size.height()) {
        pool_ = PixelBufferPool::create(size.width(), size.height(), PixelBuffer::Format::BGRA8,
                                        poolIdleBuffers);
        if (!pool_)
            return outOfMemory;
    }
    const ScalerKey key{frame.width,   frame.height,       frame.format,      size.width(),
                        size.height(), colorMatrix(frame), isFullRange(frame)};
    if (!scaler_ || !(key == scalerKey_)) {
        const bool scales = key.outWidth != key.width || key.outHeight != key.height;
        scaler_.reset(sws_getContext(key.width, key.height, AVPixelFormat(key.format), key.outWidth,
                                     key.outHeight, AV_PIX_FMT_BGRA,
                                     scales ? SWS_AREA : SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler_) {
            return MovieError::unsupportedFormat(
                QStringLiteral("A film képformátuma nem támogatott."));
        }
        sws_setColorspaceDetails(scaler_.get(), sws_getCoefficients(key.matrix),
                                 key.fullRange ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                                 1 << 16, 1 << 16);
        scalerKey_ = key;
    }
    auto pixels = pool_->take();
    if (!pixels)
        return outOfMemory;
    uint8_t* planes[4] = {pixels->data(), nullptr, nullptr, nullptr};
    int strides[4] = {int(pixels->bytesPerRow()), 0, 0, 0};
    sws_scale(scaler_.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
    return std::move(*pixels);
}

}  // namespace tavorix
