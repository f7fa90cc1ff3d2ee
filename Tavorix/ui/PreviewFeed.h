#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QSize>
#include <cstdint>
#include <memory>

#include "base/PixelBuffer.h"
#include "engine/Engine.h"

namespace tavorix {

// The newest output frame for the preview views. The engine's preview callback hands each
// buffer over as it is and posts at most one notice to the main thread until the frame has been
// looked at; views take the newest frame when they paint, so no frame queues behind another.
// The view says the size it shows frames at (`pixelSize`), for the engine to make them at.
// Main thread, but for the callback, which runs on the engine queue.
class PreviewFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the preview feed")
    // In device pixels; empty until a view says it.
    Q_PROPERTY(QSize pixelSize READ pixelSize NOTIFY pixelSizeChanged)

public:
    struct Frame {
        PixelBuffer pixels;
        std::uint64_t serial = 0;  // 0: no frame yet; grows by one with every frame
    };

    explicit PreviewFeed(QObject* parent = nullptr);
    ~PreviewFeed() override;

    // For Engine::setPreview. It holds only the shared mailbox, never the feed itself.
    Engine::PreviewCallback callback() const;
    // The newest frame handed over; also readable from the scene graph's render thread.
    Frame latest() const;

    QSize pixelSize() const { return pixelSize_; }
    void setPixelSize(QSize pixels);

signals:
    // Queued to the main thread when a frame arrives after the previous one was taken.
    void frameArrived();
    void pixelSizeChanged(QSize pixels);

private:
    struct Mailbox;
    std::shared_ptr<Mailbox> mailbox_;
    QSize pixelSize_;
};

}  // namespace tavorix
