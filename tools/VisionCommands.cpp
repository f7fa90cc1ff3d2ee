#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "ToolCommand.h"
#include "vision/PersonSegmenter.h"

namespace tavorix::tool {

namespace {

// A still file as a BGRA frame (premultiplied ARGB32 is B, G, R, A in memory here).
std::optional<PixelBuffer> loadFrame(const std::string& path) {
    QImage image(QString::fromStdString(path));
    if (image.isNull())
        return std::nullopt;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto frame = PixelBuffer::create(image.width(), image.height(), PixelBuffer::Format::BGRA8);
    if (!frame)
        return std::nullopt;
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(frame->row(y), image.constScanLine(y), std::size_t(image.width()) * 4);
    }
    return frame;
}

int segment(const std::vector<std::string>& arguments) {
    const auto files = positional(arguments);
    if (files.size() != 2) {
        std::fprintf(stderr, "usage: tavorix-tool segment IN OUT.png\n");
        return 2;
    }
    const auto frame = loadFrame(files[0]);
    if (!frame) {
        std::fprintf(stderr, "cannot read image: %s\n", files[0].c_str());
        return 1;
    }
    auto segmenter = PersonSegmenter::create();
    if (!segmenter) {
        std::fprintf(stderr, "%s\n", segmenter.error().c_str());
        return 1;
    }
    const auto mask = (*segmenter)->personMask(*frame);
    if (!mask) {
        std::fprintf(stderr, "segmentation failed\n");
        return 1;
    }
    QImage small(mask->width(), mask->height(), QImage::Format_Grayscale8);
    for (int y = 0; y < mask->height(); ++y) {
        std::memcpy(small.scanLine(y), mask->row(y), std::size_t(mask->width()));
    }
    const QImage full = small.scaled(frame->width(), frame->height(), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
    if (!full.save(QString::fromStdString(files[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", files[1].c_str());
        return 1;
    }
    return 0;
}

const ToolCommand::Registration segmentCommand("segment", "IN OUT.png", segment);

}  // namespace

}  // namespace tavorix::tool
