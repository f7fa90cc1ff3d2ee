#include "playback/FFmpeg.h"

#include <mutex>

#include "base/SystemError.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace tavorix {

namespace {

QString ownReason(int code) {
    switch (code) {
        case AVERROR_INVALIDDATA:
            return QStringLiteral("a fájl adatai hibásak");
        case AVERROR_EOF:
            return QStringLiteral("a fájl váratlanul véget ért");
        case AVERROR_DEMUXER_NOT_FOUND:
            return QStringLiteral("a fájl formátuma ismeretlen");
        case AVERROR_DECODER_NOT_FOUND:
            return QStringLiteral("a videó tömörítési formátumához nincs dekódoló");
        case AVERROR_ENCODER_NOT_FOUND:
            return QStringLiteral("a videó kódolója nem érhető el");
        case AVERROR_MUXER_NOT_FOUND:
            return QStringLiteral("a kimeneti fájlformátum nem érhető el");
        case AVERROR_PROTOCOL_NOT_FOUND:
            return QStringLiteral("a fájl ezen az úton nem érhető el");
        case AVERROR_STREAM_NOT_FOUND:
            return QStringLiteral("a fájlban nincs ilyen adatfolyam");
        case AVERROR_BSF_NOT_FOUND:
        case AVERROR_FILTER_NOT_FOUND:
        case AVERROR_OPTION_NOT_FOUND:
            return QStringLiteral("a videókezelő könyvtárból hiányzik egy szükséges rész");
        case AVERROR_PATCHWELCOME:
        case AVERROR_EXPERIMENTAL:
            return QStringLiteral("a videókezelő könyvtár nem támogatja ezt a formátumot");
        case AVERROR_INPUT_CHANGED:
        case AVERROR_OUTPUT_CHANGED:
            return QStringLiteral("a videó jellemzői menet közben megváltoztak");
        case AVERROR_BUG:
        case AVERROR_BUG2:
            return QStringLiteral("belső hiba történt a videókezelő könyvtárban");
        case AVERROR_EXTERNAL:
            return QStringLiteral("egy külső programkönyvtár hibát jelzett");
        default:
            return QStringLiteral("ismeretlen hiba történt a videó feldolgozásakor (hibakód: %1)")
                .arg(code);
    }
}

}  // namespace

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
    // FFmpeg passes system errors on as negated errno values; its own codes are tags far
    // beyond any errno.
    constexpr int largestErrno = 4095;
    if (code < 0 && -code <= largestErrno)
        return SystemError::sentence(-code);
    return SystemError::asSentence(ownReason(code));
}

}  // namespace tavorix
