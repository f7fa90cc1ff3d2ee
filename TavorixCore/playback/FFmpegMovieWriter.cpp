/*
 * Encodes BGRA pictures with libx264 and muxes the packets into a QuickTime movie. create readies
 * the encoder, the stream and one reusable picture before it makes the file and writes the header.
 * Each append converts into that picture, sends it to the encoder and drains what comes out; the
 * newest packet stays held back, since its duration is known only from the packet after it. finish
 * flushes the encoder, settles the held packet, writes the trailer, closes the file and, for a
 * fragmented movie, swaps in a plain copy.
 */
#include "playback/FFmpegMovieWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "playback/MovieRemux.h"
#include "playback/YuvConversion.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

namespace tavorix {

namespace {

// At 30 frames a second one frame lasts 90000 / 30 = 3000 of these ticks.
constexpr AVRational tickBase{1, 90000};
// How long the last frame is shown when finish gets no valid end time.
constexpr int64_t defaultFrameTicks = 90000 / 30;
// The longest fragment of a fragmented movie, in microseconds.
constexpr const char* fragmentDuration = "500000";

MovieError refused() {
    return MovieError::unsupportedFormat(
        QStringLiteral("A videókódoló nem fogadja el ezt a képformátumot."));
}

// Room for a display matrix in the stream's side data, or null when out of memory. FFmpeg 6.1
// moved stream side data into the codec parameters, so this must follow
// avcodec_parameters_from_context.
uint8_t* newDisplayMatrix(AVStream& stream) {
    constexpr std::size_t size = 9 * sizeof(int32_t);
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 31, 100)
    AVPacketSideData* data = av_packet_side_data_new(&stream.codecpar->coded_side_data,
                                                     &stream.codecpar->nb_coded_side_data,
                                                     AV_PKT_DATA_DISPLAYMATRIX, size, 0);
    return data == nullptr ? nullptr : data->data;
#else
    return av_stream_new_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, size);
#endif
}

}  // namespace

FFmpegMovieWriter::Result FFmpegMovieWriter::create(const QString& path, const Settings& settings) {
    FFmpeg::silenceLog();
    const QByteArray file = path.toUtf8();
    AVFormatContext* raw = nullptr;
    const int allocated = avformat_alloc_output_context2(&raw, nullptr, "mov", file.constData());
    if (allocated < 0 || raw == nullptr)
        return MovieError::fromCode(allocated);
    FFmpeg::Output output(raw);

    // The encoder takes 4:2:0 pictures, which need even sides.
    if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 != 0 ||
        settings.height % 2 != 0) {
        return refused();
    }
    const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
    if (encoder == nullptr)
        return refused();
    FFmpeg::Codec codec(avcodec_alloc_context3(encoder));
    if (!codec)
        return MovieError::fromCode(AVERROR(ENOMEM));
    codec->width = settings.width;
    codec->height = settings.height;
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // Frame timestamps are given in these ticks; the frame rate below is only nominal, as frames
    // may come at uneven times.
    codec->time_base = tickBase;
    codec->framerate = {30, 1};
    codec->bit_rate = settings.averageBitRate;
    codec->thread_count = std::max(1, settings.threads);
    codec->color_primaries = AVCOL_PRI_BT709;
    codec->color_trc = AVCOL_TRC_BT709;
    codec->colorspace = AVCOL_SPC_BT709;
    codec->color_range = AVCOL_RANGE_MPEG;
    // Such a container keeps the codec headers once, outside the packets; the encoder must know
    // this before it is opened.
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(codec->priv_data, "preset", settings.preset, 0);
    if (settings.lowLatency)
        av_opt_set(codec->priv_data, "tune", "zerolatency", 0);
    if (avcodec_open2(codec.get(), encoder, nullptr) < 0)
        return refused();

    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (stream == nullptr)
        return MovieError::fromCode(AVERROR(ENOMEM));
    // Follows avcodec_open2, because opening produces the codec headers (extradata) copied here.
    const int described = avcodec_parameters_from_context(stream->codecpar, codec.get());
    if (described < 0)
        return MovieError::fromCode(described);
    stream->time_base = tickBase;
    // The pixels are stored unrotated and the matrix tells the player to turn them; whole turns
    // such as 360 need none.
    if (settings.rotation % 360 != 0) {
        auto* matrix = reinterpret_cast<int32_t*>(newDisplayMatrix(*stream));
        if (matrix == nullptr)
            return MovieError::fromCode(AVERROR(ENOMEM));
        av_display_rotation_set(matrix, settings.rotation);
    }

    FFmpeg::Frame picture = FFmpeg::makeFrame();
    if (!picture)
        return MovieError::fromCode(AVERROR(ENOMEM));
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = settings.width;
    picture->height = settings.height;
    // Allocates the planes from the format and size set above; 0 lets FFmpeg choose the alignment.
    const int buffered = av_frame_get_buffer(picture.get(), 0);
    if (buffered < 0)
        return MovieError::fromCode(buffered);

    const QByteArray made = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
    av_dict_set(&output->metadata, "creation_time", made.constData(), 0);
    AVDictionary* options = nullptr;
    if (settings.layout == Settings::Layout::fragmented) {
        // Each fragment reaches the file as soon as it is complete.
        av_dict_set(&options, "movflags", "empty_moov", 0);
        av_dict_set(&options, "frag_duration", fragmentDuration, 0);
        output->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    }

    // The file is made only now, so that a failure in the steps above leaves nothing on disk.
    auto opened = MovieOutputFile::create(path, settings.creation);
    if (!opened) {
        av_dict_free(&options);
        return opened.error();
    }
    output->pb = (*opened)->io();
    // Tells FFmpeg that the I/O context is not its own to close.
    output->flags |= AVFMT_FLAG_CUSTOM_IO;
    const int started = avformat_write_header(output.get(), &options);
    // The header call leaves options it did not use in the dictionary, so it is freed on success
    // and failure alike.
    av_dict_free(&options);
    if (started < 0) {
        // The muxer goes first, as its I/O context comes from the file object; only then is the
        // file closed and removed.
        output.reset();
        opened->reset();
        QFile::remove(path);
        return MovieError::fromCode(started);
    }
    return std::unique_ptr<MovieWriter>(new FFmpegMovieWriter(path, std::move(*opened),
                                                              std::move(output), std::move(codec),
                                                              std::move(picture), settings));
}

FFmpegMovieWriter::FFmpegMovieWriter(QString path, std::unique_ptr<MovieOutputFile> file,
                                     FFmpeg::Output output, FFmpeg::Codec codec,
                                     FFmpeg::Frame picture, const Settings& settings)
    : path_(std::move(path)),
      file_(std::move(file)),
      output_(std::move(output)),
      codec_(std::move(codec)),
      picture_(std::move(picture)),
      settings_(settings) {}

FFmpegMovieWriter::~FFmpegMovieWriter() = default;

// Ticks since the session start. With a timescale of 600, a start of 1200 and a time of 1220 give
// 183000 - 180000 = 3000.
int64_t FFmpegMovieWriter::ticks(MediaTime time) const {
    const auto at = [](MediaTime t) {
        return av_rescale_q(t.value, AVRational{1, t.timescale}, tickBase);
    };
    return at(time) - at(settings_.sessionStart);
}

Result<void, MovieError> FFmpegMovieWriter::append(const PixelBuffer& pixels, MediaTime time) {
    if (finished_ || !time.isValid())
        return {};
    if (pixels.width() != settings_.width || pixels.height() != settings_.height ||
        pixels.format() != PixelBuffer::Format::BGRA8) {
        return refused();
    }
    const int64_t at = ticks(time);
    // A frame before the session start, or not later than the last one, is dropped and reported as
    // success: the encoder needs rising timestamps, and two close times can round to the same
    // tick.
    if (at < 0 || (lastTime_ && at <= *lastTime_))
        return {};
    // The encoder may still refer to the buffer of an earlier picture; this gives the frame a new
    // buffer then, so that converting does not overwrite it.
    const int writable = av_frame_make_writable(picture_.get());
    if (writable < 0)
        return MovieError::fromCode(writable);
    convertBgraToYuv420(pixels, picture_->data, picture_->linesize);
    picture_->pts = at;
    const int sent = avcodec_send_frame(codec_.get(), picture_.get());
    if (sent < 0)
        return MovieError::fromCode(sent);
    // Set only once the encoder has taken the frame, so a failed one does not block a retry at the
    // same time.
    lastTime_ = at;
    return drain();
}

Result<void, MovieError> FFmpegMovieWriter::drain() {
    while (true) {
        const int received = avcodec_receive_packet(codec_.get(), packet_.get());
        // EAGAIN means the encoder wants more frames, EOF that it is fully flushed; neither is an
        // error.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            return {};
        if (received < 0)
            return MovieError::fromCode(received);
        if (holding_) {
            // Packets come out in decoding order, so the new packet's dts ends the held one: 0
            // followed by 3000 gives a duration of 3000.
            if (auto written = writeHeld(packet_->dts); !written)
                return written;
        }
        // Moves the reference without copying data and leaves packet_ blank for the next receive.
        av_packet_move_ref(held_.get(), packet_.get());
        holding_ = true;
    }
}

// Writes the held packet shown until `nextTime` (encoder ticks).
Result<void, MovieError> FFmpegMovieWriter::writeHeld(int64_t nextTime) {
    holding_ = false;
    held_->duration = nextTime - held_->dts;
    held_->stream_index = 0;
    // The muxer may have picked another time base when it wrote the header, so the stream's
    // current one is read here.
    av_packet_rescale_ts(held_.get(), codec_->time_base, output_->streams[0]->time_base);
    const int written = av_interleaved_write_frame(output_.get(), held_.get());
    av_packet_unref(held_.get());
    if (written < 0)
        return MovieError::fromCode(written);
    // Output errors stay recorded in the I/O context, even where the write call itself returned
    // success.
    if (output_->pb->error < 0)
        return MovieError::fromCode(output_->pb->error);
    return {};
}

Result<void, MovieError> FFmpegMovieWriter::finish(MediaTime end) {
    if (finished_)
        return {};
    // Set before any work, so that a second call does nothing even when the first one failed.
    finished_ = true;
    // A null frame starts the flush; drain then runs to EOF and leaves the very last packet held.
    avcodec_send_frame(codec_.get(), nullptr);
    if (auto drained = drain(); !drained)
        return drained;
    if (holding_) {
        // A last frame that would be shown for no time at all is left out; the track then ends
        // where it was to start. With reordered frames a packet is decoded before it is shown,
        // so the last one's duration runs from the time it is shown.
        const int64_t until = end.isValid() ? ticks(end) : held_->pts + defaultFrameTicks;
        if (until > held_->pts) {
            // writeHeld subtracts dts again, leaving the time shown: pts 9000, dts 6000 and an end
            // of 12000 pass 9000, for a duration of 3000.
            if (auto written = writeHeld(held_->dts + (until - held_->pts)); !written)
                return written;
        } else {
            holding_ = false;
            av_packet_unref(held_.get());
        }
    }
    // The trailer goes through the file's I/O context, so it must be written before the file is
    // closed.
    const int trailer = av_write_trailer(output_.get());
    if (trailer < 0)
        return MovieError::fromCode(trailer);
    if (auto closed = file_->close(); !closed)
        return closed;
    if (settings_.layout == Settings::Layout::fragmented)
        return rewritePlain();
    return {};
}

Result<void, MovieError> FFmpegMovieWriter::rewritePlain() const {
    const QFileInfo info(path_);
    // The copy sits in the same folder, so the rename stays on one file system: clip.mov is
    // rewritten through .clip.mov.plain.
    const QString plain =
        info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".plain"));
    // Clears a leftover from an earlier attempt.
    QFile::remove(plain);
    auto remuxed = remuxToPlainMovie(path_, plain);
    if (!remuxed)
        return remuxed.error();
    if (std::rename(QFile::encodeName(plain).constData(), QFile::encodeName(path_).constData()) !=
        0) {
        // Saved first, because removing the copy may change errno.
        const int error = errno;
        QFile::remove(plain);
        return MovieError::fromCode(AVERROR(error));
    }
    return {};
}

}  // namespace tavorix
