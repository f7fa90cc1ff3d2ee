#include "ui/TilePicture.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace tavorix {

namespace {

// Tiles are small: a picture is read at most this many pixels wide, which also bounds the
// memory a huge file can take.
constexpr int readWidth_px = 320;

QImage readPicture(const QString& path) {
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && size.width() > readWidth_px)
        reader.setScaledSize(size.scaled(readWidth_px, size.height(), Qt::KeepAspectRatio));
    return reader.read();
}

}  // namespace

TilePicture::TilePicture(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void TilePicture::setSource(const QString& path) {
    if (path == source_)
        return;
    source_ = path;
    reload();
}

void TilePicture::setRadius(double radius) {
    if (radius == radius_)
        return;
    radius_ = radius;
    emit radiusChanged();
    update();
}

void TilePicture::reload() {
    picture_ = readPicture(source_);
    emit sourceChanged();
    update();
}

void TilePicture::paint(QPainter* painter) {
    const QRectF bounds(0, 0, width(), height());
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius_, radius_);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->fillPath(shape, Qt::black);
    if (picture_.isNull() || bounds.isEmpty())
        return;
    painter->setClipPath(shape);
    const QSizeF filled =
        QSizeF(picture_.size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target((bounds.width() - filled.width()) / 2,
                        (bounds.height() - filled.height()) / 2, filled.width(), filled.height());
    painter->drawImage(target, picture_);
}

}  // namespace tavorix
