#include "WalkScene.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/OutputSize.h"

namespace tavorix::tool {
namespace {

// Only the top 64 % of the photo walks, head and shoulders of a portrait: what a sitter holds
// in front of the body lower down is left out, as the segmenter of the movie's frames does not
// always take it for the person. It is shown 1400 px wide, its cut edge 20 px below the frame
// (the body goes on past the bottom edge), its path centred in the frame.
constexpr double kept = 0.64;
constexpr double width_px = 1400;
constexpr double sink_px = 20;
// The segmenter's soft edge, 192…250, becomes the cut-out's 0…255: no faint halo of the photo's
// own background (a flag or a table behind the sitter) is carried into the room.
constexpr int edgeLow = 192;
constexpr int edgeHigh = 250;

std::optional<PixelBuffer> bgraFrame(const QImage& photo) {
    const QImage image = photo.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto frame = PixelBuffer::create(image.width(), image.height(), PixelBuffer::Format::BGRA8);
    if (!frame)
        return std::nullopt;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(frame->row(y), image.constScanLine(y), std::size_t(image.width()) * 4);
    return frame;
}

// The room photo filling the output frame, its middle kept.
QImage framed(const QImage& room) {
    const QSize size(outputWidth, outputHeight);
    const QImage scaled =
        room.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled
        .copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2,
              size.width(), size.height())
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

std::optional<WalkScene> WalkScene::create(const QImage& person, const QImage& room,
                                           PersonSegmentation& segmenter) {
    if (person.isNull() || room.isNull())
        return std::nullopt;
    const auto frame = bgraFrame(person);
    const auto mask = frame ? segmenter.personMask(*frame) : std::nullopt;
    if (!mask)
        return std::nullopt;
    QImage small(mask->width(), mask->height(), QImage::Format_Grayscale8);
    for (int y = 0; y < mask->height(); ++y)
        std::memcpy(small.scanLine(y), mask->row(y), std::size_t(mask->width()));
    const QImage alpha =
        small.scaled(person.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage cutOut = person.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < cutOut.height(); ++y) {
        const uchar* a = alpha.constScanLine(y);
        uchar* p = cutOut.scanLine(y);
        for (int x = 0; x < cutOut.width(); ++x)
            p[4 * x + 3] =
                uchar(std::clamp((int(a[x]) - edgeLow) * 255 / (edgeHigh - edgeLow), 0, 255));
    }
    return WalkScene(cutOut.copy(0, 0, cutOut.width(), int(std::lround(kept * cutOut.height())))
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied),
                     framed(room));
}

QRectF WalkScene::place(const TestMotion& motion, double t) const {
    const double start = (outputWidth - width_px - motion.offset(motion.seconds())) / 2;
    const double height_px = width_px * cutOut_.height() / cutOut_.width();
    return {start + motion.offset(t), outputHeight + sink_px - height_px - motion.lift(t), width_px,
            height_px};
}

void WalkScene::paint(QImage& frame, const TestMotion& motion, double t) const {
    QPainter painter(&frame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, room_);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(place(motion, t), cutOut_);
}

QImage WalkScene::coverage(const TestMotion& motion, double t) const {
    QImage layer(room_.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place(motion, t), cutOut_);
    }
    QImage result(layer.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < layer.height(); ++y) {
        const uchar* p = layer.constScanLine(y);
        uchar* out = result.scanLine(y);
        for (int x = 0; x < layer.width(); ++x)
            out[x] = p[4 * x + 3];
    }
    return result;
}

}  // namespace tavorix::tool
