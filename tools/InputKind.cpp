/*
 * Tells pictures from movies by content, asking Qt first and FFmpeg only if Qt knows no format.
 */
#include "InputKind.h"

#include <QFile>
#include <QImageReader>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace tavorix::tool {

namespace {

constexpr qint64 probeBytes = 4096;

}  // namespace

InputKind inputKind(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return InputKind::unknown;
    if (!QImageReader::imageFormat(&file).isEmpty())
        return InputKind::picture;
    // The probe needs the file's start, wherever the picture check left the position.
    file.seek(0);
    const QByteArray head = file.read(probeBytes);
    // FFmpeg requires zeroed padding after the probed bytes; buf_size leaves it out.
    std::vector<unsigned char> buffer(std::size_t(head.size()) + AVPROBE_PADDING_SIZE, 0);
    std::copy(head.begin(), head.end(), buffer.begin());
    AVProbeData probe{};
    probe.filename = "";
    probe.buf = buffer.data();
    probe.buf_size = int(head.size());
    int score = 0;
    const AVInputFormat* format = av_probe_input_format3(&probe, 1, &score);
    // A score no better than a matching file extension would earn counts as unknown.
    return format != nullptr && score > AVPROBE_SCORE_EXTENSION ? InputKind::movie
                                                                : InputKind::unknown;
}

}  // namespace tavorix::tool
