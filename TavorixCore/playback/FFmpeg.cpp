#include "playback/FFmpeg.h"

#include <cerrno>
#include <mutex>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace tavorix {

void FFmpeg::InputCloser::operator()(AVFormatContext* context) const {
    avformat_close_input(&context);
}

void FFmpeg::OutputCloser::operator()(AVFormatContext* context) const {
    // A custom context belongs to whoever made it.
    if (context->pb != nullptr && !(context->oformat->flags & AVFMT_NOFILE) &&
        !(context->flags & AVFMT_FLAG_CUSTOM_IO)) {
        avio_closep(&context->pb);
    }
    avformat_free_context(context);
}

void FFmpeg::CodecCloser::operator()(AVCodecContext* context) const {
    avcodec_free_context(&context);
}

void FFmpeg::FrameFreer::operator()(AVFrame* frame) const {
    av_frame_free(&frame);
}

void FFmpeg::PacketFreer::operator()(AVPacket* packet) const {
    av_packet_free(&packet);
}

void FFmpeg::ScalerFreer::operator()(SwsContext* context) const {
    sws_freeContext(context);
}

void FFmpeg::silenceLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

QString FFmpeg::describe(int code) {
    switch (code) {
        case AVERROR(ENOENT):
            return QStringLiteral("A fájl vagy a mappa nem létezik.");
        case AVERROR(EACCES):
        case AVERROR(EPERM):
            return QStringLiteral("Nincs engedély a fájl eléréséhez.");
        case AVERROR(ENOSPC):
            return QStringLiteral("Nincs elég szabad hely a lemezen.");
        case AVERROR(EROFS):
            return QStringLiteral("A kötet csak olvasható.");
        case AVERROR(EIO):
            return QStringLiteral("Be- és kimeneti hiba történt.");
        case AVERROR(ENOMEM):
            return QStringLiteral("Nincs elég memória.");
        default:
            break;
    }
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

}  // namespace tavorix
