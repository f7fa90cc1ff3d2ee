#include "ui/PreviewView.h"

#include <QCursor>
#include <QImage>
#include <QNativeGestureEvent>
#include <QQuickWindow>
#include <QSGImageNode>
#include <algorithm>

#include "ui/PreviewGestures.h"

namespace tavorix {

namespace {

// A picture over the frame's own pixels that keeps the frame alive while the scene graph
// holds the picture; nothing is copied before the upload.
QImage pictureOf(const PixelBuffer& pixels) {
    auto* kept = new PixelBuffer(pixels);
    // BGRA bytes in memory are ARGB32 words on a little-endian machine.
    return QImage(
        pixels.data(), pixels.width(), pixels.height(), qsizetype(pixels.bytesPerRow()),
        QImage::Format_ARGB32_Premultiplied,
        [](void* info) { delete static_cast<PixelBuffer*>(info); }, kept);
}

// The part of a w × h picture that fills `target` keeping its proportions, centred.
QRectF filledPart(QSizeF picture, QSizeF target) {
    if (target.isEmpty() || picture.isEmpty())
        return {QPointF(), picture};
    const double scale =
        std::max(target.width() / picture.width(), target.height() / picture.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return {QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2),
            shown};
}

}  // namespace

PreviewView::PreviewView(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
    setAcceptedMouseButtons(Qt::NoButton);
    // Made inside a scene, it was in its window before it could hear of it.
    watch(window());
}

void PreviewView::setFeed(PreviewFeed* feed) {
    if (feed == feed_)
        return;
    disconnect(arrival_);
    feed_ = feed;
    if (feed_)
        arrival_ = connect(feed_, &PreviewFeed::frameArrived, this, &PreviewView::frameArrived);
    tellPixelSize();
    update();
    emit feedChanged();
}

void PreviewView::setMirrored(bool mirrored) {
    if (mirrored == mirrored_)
        return;
    mirrored_ = mirrored;
    update();
    emit mirroredChanged();
}

void PreviewView::setDraggable(bool draggable) {
    if (draggable == draggable_)
        return;
    draggable_ = draggable;
    setAcceptedMouseButtons(draggable ? Qt::LeftButton : Qt::NoButton);
    if (draggable)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
    emit draggableChanged();
}

void PreviewView::setZoomable(bool zoomable) {
    if (zoomable == zoomable_)
        return;
    zoomable_ = zoomable;
    emit zoomableChanged();
}

void PreviewView::frameArrived() {
    update();
}

void PreviewView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        tellPixelSize();
}

void PreviewView::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange)
        watch(value.window);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged ||
        change == ItemVisibleHasChanged) {
        tellPixelSize();
    }
}

void PreviewView::watch(QQuickWindow* window) {
    disconnect(windowShown_);
    if (window != nullptr)
        windowShown_ = connect(window, &QWindow::visibleChanged, this, &PreviewView::tellPixelSize);
}

void PreviewView::tellPixelSize() {
    if (!feed_)
        return;
    // Frames nobody sees are not worth making smaller.
    if (window() == nullptr || !window()->isVisible() || !isVisible()) {
        feed_->setPixelSize({});
        return;
    }
    const double ratio = window()->effectiveDevicePixelRatio();
    feed_->setPixelSize(QSize(qRound(width() * ratio), qRound(height() * ratio)));
}

QSGNode* PreviewView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    const PreviewFeed::Frame frame = feed_ ? feed_->latest() : PreviewFeed::Frame{};
    if (!frame.pixels || frame.pixels.format() != PixelBuffer::Format::BGRA8) {
        delete node;
        shownSerial_ = 0;
        return nullptr;
    }
    if (node == nullptr) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    if (frame.serial != shownSerial_ || node->texture() == nullptr) {
        node->setTexture(window()->createTextureFromImage(pictureOf(frame.pixels)));
        shownSerial_ = frame.serial;
        ++framesShown_;
    }
    const QSizeF picture(frame.pixels.width(), frame.pixels.height());
    node->setSourceRect(filledPart(picture, size()));
    node->setRect(boundingRect());
    node->setTextureCoordinatesTransform(mirrored_ ? QSGImageNode::MirrorHorizontally
                                                   : QSGImageNode::NoTransform);
    return node;
}

void PreviewView::mousePressEvent(QMouseEvent* event) {
    if (!draggable_) {
        event->ignore();
        return;
    }
    lastPointer_ = event->position();
    event->accept();
}

void PreviewView::mouseMoveEvent(QMouseEvent* event) {
    if (!draggable_) {
        event->ignore();
        return;
    }
    const QPointF movement = event->position() - lastPointer_;
    lastPointer_ = event->position();
    const QPointF step = PreviewGestures::dragStep(movement, size(), mirrored_);
    emit dragged(step.x(), step.y());
}

void PreviewView::mouseReleaseEvent(QMouseEvent* event) {
    event->setAccepted(draggable_);
}

void PreviewView::wheelEvent(QWheelEvent* event) {
    // Without zooming the wheel is swallowed all the same.
    event->accept();
    if (zoomable_)
        emit zoomed(PreviewGestures::wheelStep(event->pixelDelta(), event->angleDelta()));
}

bool PreviewView::event(QEvent* event) {
    if (event->type() == QEvent::NativeGesture) {
        const auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            if (zoomable_)
                emit zoomed(gesture->value());
            return true;
        }
    }
    return QQuickItem::event(event);
}

}  // namespace tavorix
