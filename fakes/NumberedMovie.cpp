#include "fakes/NumberedMovie.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "fakes/TestMovies.h"
#include "playback/FFmpeg.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace tavorix::fakes {

namespace {

// Segments a…g of a seven-segment digit, as (x, y, width, height) in units of the stroke.
// A digit is 5 strokes wide and 9 strokes tall.
struct Segment {
    double x, y, w, h;
};
constexpr std::array<Segment, 7> segments{{
    {1, 0, 3, 1},  // a: top
    {4, 1, 1, 3},  // b: top right
    {4, 5, 1, 3},  // c: bottom right
    {1, 8, 3, 1},  // d: bottom
    {0, 5, 1, 3},  // e: bottom left
    {0, 1, 1, 3},  // f: top left
    {1, 4, 3, 1},  // g: middle
}};
// Which segments each digit lights, bit i for segment i.
constexpr std::array<int, 10> digitSegments{0b0111111, 0b0000110, 0b1011011, 0b1001111, 0b1100110,
                                            0b1101101, 0b1111101, 0b0000111, 0b1111111, 0b1101111};

struct Layout {
    double stroke;
    double left;
    double top;
    double pitch;  // from one digit to the next
};

Layout layoutFor(int width, int height) {
    const double stroke = std::min(width / 25.0, height * 0.6 / 9.0);
    const double pitch = stroke * 6;
    const double left = (width - (3 * 5 * stroke + 2 * stroke)) / 2;
    const double top = (height - 9 * stroke) / 2 + height * 0.05;
    return {stroke, left, top, pitch};
}

QRectF segmentRect(const Layout& layout, int digit, int segment) {
    const Segment& s = segments[std::size_t(segment)];
    return {layout.left + digit * layout.pitch + s.x * layout.stroke,
            layout.top + s.y * layout.stroke, s.w * layout.stroke, s.h * layout.stroke};
}

bool bright(const PixelBuffer& frame, double x, double y) {
    int sum = 0;
    int count = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = std::clamp(int(x) + dx, 0, frame.width() - 1);
            const int py = std::clamp(int(y) + dy, 0, frame.height() - 1);
            const uint8_t* p = frame.row(py) + 4 * px;
            sum += p[0] + p[1] + p[2];
            count += 3;
        }
    }
    return sum / count > 128;
}

bool isRed(const PixelBuffer& frame, int x, int y) {
    const uint8_t* p = frame.row(y) + 4 * x;
    return p[2] > 150 && p[1] < 100 && p[0] < 100;
}

}  // namespace

NumberedMovie NumberedMovie::regular(int count, double fps, double start) {
    NumberedMovie movie;
    for (int i = 0; i < count; ++i)
        movie.times.push_back(start + i / fps);
    movie.end = start + count / fps;
    return movie;
}

PixelBuffer numberedFrame(int width, int height, int number) {
    PixelBuffer frame = *PixelBuffer::create(width, height, PixelBuffer::Format::BGRA8);
    QImage canvas(frame.data(), width, height, int(frame.bytesPerRow()),
                  QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    painter.fillRect(QRect(0, 0, width, height), Qt::black);
    painter.fillRect(QRectF(0, 0, width / 8.0, height / 8.0), QColor(255, 0, 0));
    const Layout layout = layoutFor(width, height);
    const int digits[3] = {number / 100 % 10, number / 10 % 10, number % 10};
    for (int d = 0; d < 3; ++d) {
        for (int s = 0; s < 7; ++s) {
            if (digitSegments[std::size_t(digits[d])] & (1 << s)) {
                painter.fillRect(segmentRect(layout, d, s), Qt::white);
            }
        }
    }
    return frame;
}

std::optional<int> readNumber(const PixelBuffer& frame) {
    if (!frame || frame.format() != PixelBuffer::Format::BGRA8)
        return std::nullopt;
    const Layout layout = layoutFor(frame.width(), frame.height());
    int number = 0;
    for (int d = 0; d < 3; ++d) {
        int lit = 0;
        for (int s = 0; s < 7; ++s) {
            const QPointF centre = segmentRect(layout, d, s).center();
            if (bright(frame, centre.x(), centre.y()))
                lit |= 1 << s;
        }
        const auto found = std::find(digitSegments.begin(), digitSegments.end(), lit);
        if (found == digitSegments.end())
            return std::nullopt;
        number = number * 10 + int(found - digitSegments.begin());
    }
    return number;
}

int markerCorner(const PixelBuffer& frame) {
    const int inset = 3;
    const int right = frame.width() - 1 - inset;
    const int bottom = frame.height() - 1 - inset;
    if (isRed(frame, inset, inset))
        return 0;
    if (isRed(frame, right, inset))
        return 1;
    if (isRed(frame, right, bottom))
        return 2;
    if (isRed(frame, inset, bottom))
        return 3;
    return -1;
}

bool NumberedMovie::write(const QString& path) const {
    TestMovie movie;
    movie.width = width;
    movie.height = height;
    movie.times = times;
    movie.end = end;
    movie.rotation = rotation;
    movie.bitRate = bitRate;
    movie.draw = [this](int index) { return numberedFrame(width, height, firstNumber + index); };
    return movie.write(path);
}

bool writeAudioOnlyMovie(const QString& path) {
    const QByteArray file = path.toUtf8();
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "mov", file.constData()) < 0)
        return false;
    FFmpeg::Output output(raw);
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (stream == nullptr)
        return false;
    constexpr int rate = 48000;
    stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    stream->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    stream->codecpar->sample_rate = rate;
    stream->codecpar->bits_per_coded_sample = 16;
    stream->codecpar->block_align = 2;
    av_channel_layout_default(&stream->codecpar->ch_layout, 1);
    stream->time_base = {1, rate};
    if (avio_open(&output->pb, file.constData(), AVIO_FLAG_WRITE) < 0)
        return false;
    if (avformat_write_header(output.get(), nullptr) < 0)
        return false;
    FFmpeg::Packet packet = FFmpeg::makePacket();
    constexpr int samples = rate / 10;
    for (int i = 0; i < 10; ++i) {
        if (av_new_packet(packet.get(), samples * 2) < 0)
            return false;
        for (int s = 0; s < samples; ++s) {
            const auto value = int16_t(8000 * std::sin(2 * M_PI * 440 * (i * samples + s) / rate));
            std::memcpy(packet->data + 2 * s, &value, 2);
        }
        packet->pts = packet->dts = int64_t(i) * samples;
        packet->duration = samples;
        packet->stream_index = 0;
        av_packet_rescale_ts(packet.get(), AVRational{1, rate}, stream->time_base);
        if (av_interleaved_write_frame(output.get(), packet.get()) < 0)
            return false;
    }
    return av_write_trailer(output.get()) >= 0;
}

namespace {

// Copies every stream of `from` into a new QuickTime file `to`, with the index in front when
// asked and each video stream's pixel aspect set when given.
bool remux(const QString& from, const QString& to, bool indexFirst,
           std::optional<AVRational> pixelAspect) {
    const QByteArray in = from.toUtf8();
    const QByteArray out = to.toUtf8();
    AVFormatContext* rawInput = nullptr;
    if (avformat_open_input(&rawInput, in.constData(), nullptr, nullptr) < 0)
        return false;
    FFmpeg::Input input(rawInput);
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return false;
    AVFormatContext* rawOutput = nullptr;
    if (avformat_alloc_output_context2(&rawOutput, nullptr, "mov", out.constData()) < 0) {
        return false;
    }
    FFmpeg::Output output(rawOutput);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        AVStream* stream = avformat_new_stream(output.get(), nullptr);
        if (stream == nullptr)
            return false;
        if (avcodec_parameters_copy(stream->codecpar, input->streams[i]->codecpar) < 0) {
            return false;
        }
        stream->codecpar->codec_tag = 0;
        stream->time_base = input->streams[i]->time_base;
        if (pixelAspect && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            stream->codecpar->sample_aspect_ratio = *pixelAspect;
            stream->sample_aspect_ratio = *pixelAspect;
        }
    }
    if (avio_open(&output->pb, out.constData(), AVIO_FLAG_WRITE) < 0)
        return false;
    AVDictionary* options = nullptr;
    if (indexFirst)
        av_dict_set(&options, "movflags", "faststart", 0);
    const int started = avformat_write_header(output.get(), &options);
    av_dict_free(&options);
    if (started < 0)
        return false;
    FFmpeg::Packet packet = FFmpeg::makePacket();
    while (av_read_frame(input.get(), packet.get()) >= 0) {
        const int index = packet->stream_index;
        av_packet_rescale_ts(packet.get(), input->streams[index]->time_base,
                             output->streams[index]->time_base);
        if (av_interleaved_write_frame(output.get(), packet.get()) < 0)
            return false;
    }
    return av_write_trailer(output.get()) >= 0;
}

}  // namespace

bool remuxIndexFirst(const QString& from, const QString& to) {
    return remux(from, to, true, std::nullopt);
}

bool remuxWithPixelAspect(const QString& from, const QString& to, int numerator, int denominator) {
    return remux(from, to, false, AVRational{numerator, denominator});
}

namespace {

// A NUT file of `count` uncompressed frames, 30 a second, frame i's bytes made by fill(i, bytes).
bool writeRawFrames(const QString& path, AVPixelFormat pixels, int width, int height, int count,
                    const std::function<void(int, uint8_t*)>& fill) {
    const QByteArray file = path.toUtf8();
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "nut", file.constData()) < 0)
        return false;
    FFmpeg::Output output(raw);
    AVStream* stream = avformat_new_stream(output.get(), nullptr);
    if (stream == nullptr)
        return false;
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
    stream->codecpar->format = pixels;
    stream->codecpar->width = width;
    stream->codecpar->height = height;
    stream->codecpar->codec_tag = avcodec_pix_fmt_to_codec_tag(pixels);
    stream->time_base = {1, 30};
    if (avio_open(&output->pb, file.constData(), AVIO_FLAG_WRITE) < 0)
        return false;
    if (avformat_write_header(output.get(), nullptr) < 0)
        return false;
    const int size = av_image_get_buffer_size(pixels, width, height, 1);
    if (size <= 0)
        return false;
    FFmpeg::Packet packet = FFmpeg::makePacket();
    for (int i = 0; i < count; ++i) {
        if (av_new_packet(packet.get(), size) < 0)
            return false;
        fill(i, packet->data);
        packet->pts = packet->dts = i;
        packet->duration = 1;
        packet->stream_index = 0;
        packet->flags |= AV_PKT_FLAG_KEY;
        av_packet_rescale_ts(packet.get(), AVRational{1, 30}, stream->time_base);
        if (av_interleaved_write_frame(output.get(), packet.get()) < 0)
            return false;
    }
    return av_write_trailer(output.get()) >= 0;
}

}  // namespace

bool writeRawVideoMovie(const QString& path, const char* format, int count) {
    const AVPixelFormat pixels = av_get_pix_fmt(format);
    if (pixels == AV_PIX_FMT_NONE)
        return false;
    constexpr int width = 64;
    constexpr int height = 48;
    const int size = av_image_get_buffer_size(pixels, width, height, 1);
    return writeRawFrames(path, pixels, width, height, count, [size](int i, uint8_t* bytes) {
        for (int b = 0; b < size; ++b)
            bytes[b] = uint8_t((b * 7 + i * 13) & 0xFF);
    });
}

bool writeRawVideoMovie(const QString& path, const std::vector<PixelBuffer>& frames) {
    if (frames.empty())
        return false;
    const int width = frames.front().width(), height = frames.front().height();
    for (const PixelBuffer& frame : frames) {
        if (frame.width() != width || frame.height() != height ||
            frame.format() != PixelBuffer::Format::BGRA8)
            return false;
    }
    // FFmpeg's RGB32 is B, G, R, A in memory on this little-endian machine: a BGRA row as it is.
    return writeRawFrames(path, AV_PIX_FMT_RGB32, width, height, int(frames.size()),
                          [&](int i, uint8_t* bytes) {
                              const PixelBuffer& frame = frames[std::size_t(i)];
                              for (int y = 0; y < height; ++y)
                                  std::memcpy(bytes + std::size_t(y) * std::size_t(width) * 4,
                                              frame.row(y), std::size_t(width) * 4);
                          });
}

bool truncateFile(const QString& path, double fraction) {
    QFile file(path);
    return file.resize(qint64(double(file.size()) * fraction));
}

bool damageFile(const QString& path, double fraction, int length) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    if (!file.seek(qint64(double(file.size()) * fraction)))
        return false;
    QByteArray pattern(length, '\0');
    for (int i = 0; i < length; ++i)
        pattern[i] = char((i * 37 + 11) & 0xFF);
    return file.write(pattern) == length;
}

}  // namespace tavorix::fakes
