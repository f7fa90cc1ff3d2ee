#pragma once

#include <QtQml/qqmlregistration.h>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <cstdint>

#include "ui/PreviewFeed.h"

namespace tavorix {

// Shows the frames of a PreviewFeed, filling the item and cropped to keep their proportions,
// mirrored when asked; the newest frame is uploaded once per painted frame. It tells the feed
// its size in device pixels, the size frames are best made at (none while it is not shown). Drags
// and zooms on it become `dragged` and `zoomed` signals while `draggable` / `zoomable` are set;
// while not draggable, presses pass through to what lies beneath (the window's own dragging). Main
// thread; the scene graph's render thread paints it.
class PreviewView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tavorix::PreviewFeed* feed READ feed WRITE setFeed NOTIFY feedChanged)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged)
    Q_PROPERTY(bool draggable READ draggable WRITE setDraggable NOTIFY draggableChanged)
    Q_PROPERTY(bool zoomable READ zoomable WRITE setZoomable NOTIFY zoomableChanged)
    // How many frames have been uploaded, for diagnostics and tests.
    Q_PROPERTY(int framesShown READ framesShown)

public:
    explicit PreviewView(QQuickItem* parent = nullptr);

    PreviewFeed* feed() const { return feed_; }
    void setFeed(PreviewFeed* feed);
    bool mirrored() const { return mirrored_; }
    void setMirrored(bool mirrored);
    bool draggable() const { return draggable_; }
    void setDraggable(bool draggable);
    bool zoomable() const { return zoomable_; }
    void setZoomable(bool zoomable);
    int framesShown() const { return framesShown_; }

signals:
    void feedChanged();
    void mirroredChanged();
    void draggableChanged();
    void zoomableChanged();
    // A drag step as fractions of the view, my upward, mx negated while mirrored.
    void dragged(double mx, double my);
    // A zoom step: added to the framing's zoom.
    void zoomed(double step);

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void frameArrived();
    void tellPixelSize();
    // Tells the size again whenever `window` is shown or hidden.
    void watch(QQuickWindow* window);

    QPointer<PreviewFeed> feed_;
    QMetaObject::Connection arrival_;
    QMetaObject::Connection windowShown_;
    bool mirrored_ = false;
    bool draggable_ = false;
    bool zoomable_ = false;
    QPointF lastPointer_;
    // The serial of the frame on screen; written while the main thread waits for the sync.
    std::uint64_t shownSerial_ = 0;
    int framesShown_ = 0;
};

}  // namespace tavorix
