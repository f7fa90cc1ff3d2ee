#include "playback/MovieRemux.h"

#include <QFile>
#include <algorithm>
#include <limits>

#include "playback/FFmpeg.h"
#include "playback/MovieOutputFile.h"

namespace tavorix {

namespace {

std::optional<QDateTime> creationTime(const char* value) {
    const QDateTime time = QDateTime::fromString(QString::fromUtf8(value), Qt::ISODateWithMs);
    return time.isValid() ? std::optional(time) : std::nullopt;
}

// The stream's own side data (a display matrix), which FFmpeg 6.1 moved into the codec
// parameters and avcodec_parameters_copy copies there.
int copySideData(const AVStream& from, AVStream& to) {
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(60, 31, 100)
    (void)from;
    (void)to;
#else
    for (int i = 0; i < from.nb_side_data; ++i) {
        const AVPacketSideData& data = from.side_data[i];
        uint8_t* room = av_stream_new_side_data(&to, data.type, data.size);
        if (room == nullptr)
            return AVERROR(ENOMEM);
        std::copy_n(data.data, data.size, room);
    }
#endif
    return 0;
}

Result<RemuxedMovie, MovieError> copy(const QString& from, const QString& to,
                                      MovieOutputFile& file) {
    const QByteArray source = QFile::encodeName(from);
    AVFormatContext* rawInput = nullptr;
    const int opened = avformat_open_input(&rawInput, source.constData(), nullptr, nullptr);
    if (opened < 0) {
        return opened == AVERROR_INVALIDDATA ? MovieError::corruptFile()
                                             : MovieError::fromCode(opened);
    }
    FFmpeg::Input input(rawInput);
    const int index = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0)
        return MovieError::corruptFile();
    const AVStream& track = *input->streams[index];

    AVFormatContext* rawOutput = nullptr;
    const QByteArray target = QFile::encodeName(to);
    const int allocated =
        avformat_alloc_output_context2(&rawOutput, nullptr, "mov", target.constData());
    if (allocated < 0 || rawOutput == nullptr)
        return MovieError::fromCode(allocated);
    FFmpeg::Output output(rawOutput);
    output->pb = file.io();
    output->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (stream == nullptr)
        return MovieError::fromCode(AVERROR(ENOMEM));
    if (const int copied = avcodec_parameters_copy(stream->codecpar, track.codecpar); copied < 0)
        return MovieError::fromCode(copied);
    stream->codecpar->codec_tag = 0;
    stream->time_base = track.time_base;
    if (const int copied = copySideData(track, *stream); copied < 0)
        return MovieError::fromCode(copied);
    RemuxedMovie remuxed;
    if (const AVDictionaryEntry* made = av_dict_get(input->metadata, "creation_time", nullptr, 0)) {
        remuxed.created = creationTime(made->value);
        av_dict_set(&output->metadata, "creation_time", made->value, 0);
    }
    if (const int started = avformat_write_header(output.get(), nullptr); started < 0)
        return MovieError::fromCode(started);

    FFmpeg::Packet packet = FFmpeg::makePacket();
    if (!packet)
        return MovieError::fromCode(AVERROR(ENOMEM));
    int64_t first = std::numeric_limits<int64_t>::max();
    int64_t end = std::numeric_limits<int64_t>::min();
    long frames = 0;
    // A read error or a damaged frame is where the movie ends.
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index != index) {
            av_packet_unref(packet.get());
            continue;
        }
        if ((packet->flags & AV_PKT_FLAG_CORRUPT) || packet->pts == AV_NOPTS_VALUE) {
            av_packet_unref(packet.get());
            break;
        }
        first = std::min(first, packet->pts);
        end = std::max(end, packet->pts + packet->duration);
        packet->stream_index = 0;
        packet->pos = -1;
        av_packet_rescale_ts(packet.get(), track.time_base, stream->time_base);
        const int written = av_interleaved_write_frame(output.get(), packet.get());
        if (written < 0)
            return MovieError::fromCode(written);
        if (output->pb->error < 0)
            return MovieError::fromCode(output->pb->error);
        ++frames;
    }
    if (frames == 0)
        return MovieError::corruptFile();
    if (const int trailer = av_write_trailer(output.get()); trailer < 0)
        return MovieError::fromCode(trailer);
    output.reset();
    if (auto closed = file.close(); !closed)
        return closed.error();
    remuxed.seconds = double(end - first) * av_q2d(track.time_base);
    return remuxed;
}

}  // namespace

Result<RemuxedMovie, MovieError> remuxToPlainMovie(const QString& from, const QString& to) {
    FFmpeg::silenceLog();
    auto file = MovieOutputFile::create(to, MovieOutputFile::Creation::exclusive);
    if (!file)
        return file.error();
    auto remuxed = copy(from, to, **file);
    if (!remuxed) {
        file->reset();
        QFile::remove(to);
    }
    return remuxed;
}

}  // namespace tavorix
