#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <cstdint>
#include <memory>

#include "base/PixelBuffer.h"
#include "engine/Engine.h"

namespace tavorix {

// The newest output frame for the preview views. The engine's preview callback hands each
// buffer over as it is and posts at most one notice to the main thread until the frame has been
// looked at; views take the newest frame when they paint, so no frame queues behind another.
// Main thread, but for the callback, which runs on the engine queue.
class PreviewFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes the preview feed")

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

signals:
    // Queued to the main thread when a frame arrives after the previous one was taken.
    void frameArrived();

private:
    struct Mailbox;
    std::shared_ptr<Mailbox> mailbox_;
};

}  // namespace tavorix
