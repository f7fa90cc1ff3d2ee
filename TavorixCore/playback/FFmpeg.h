#pragma once

#include <QString>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace tavorix {

// Owning handles for the FFmpeg objects the movie reader and writer use: each handle frees its
// object on every path, so no FFmpeg resource outlives its single owner.
struct FFmpeg {
    struct InputCloser {
        void operator()(AVFormatContext* context) const;
    };
    struct OutputCloser {
        void operator()(AVFormatContext* context) const;
    };
    struct CodecCloser {
        void operator()(AVCodecContext* context) const;
    };
    struct FrameFreer {
        void operator()(AVFrame* frame) const;
    };
    struct PacketFreer {
        void operator()(AVPacket* packet) const;
    };
    struct ScalerFreer {
        void operator()(SwsContext* context) const;
    };

    // A demuxer opened with avformat_open_input.
    using Input = std::unique_ptr<AVFormatContext, InputCloser>;
    // A muxer from avformat_alloc_output_context2; its file (pb), when open and not a custom
    // context, is closed too.
    using Output = std::unique_ptr<AVFormatContext, OutputCloser>;
    using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
    using Frame = std::unique_ptr<AVFrame, FrameFreer>;
    using Packet = std::unique_ptr<AVPacket, PacketFreer>;
    using Scaler = std::unique_ptr<SwsContext, ScalerFreer>;

    static Frame makeFrame() { return Frame(av_frame_alloc()); }
    static Packet makePacket() { return Packet(av_packet_alloc()); }

    // FFmpeg's own messages are switched off once, on first use: the program logs nothing but
    // its few stated lines.
    static void silenceLog();

    // The text for an FFmpeg error code, a sentence in the user's language: system errors in
    // the words every layer uses for them, FFmpeg's own codes in words of their own.
    static QString describe(int code);
};

}  // namespace tavorix
