#include "ui/PreviewFeed.h"

#include <QMetaObject>

#include "base/Mutex.h"

namespace tavorix {

struct PreviewFeed::Mailbox {
    Mutex mutex;
    Frame newest TAVORIX_GUARDED_BY(mutex);
    // Cleared by the feed's destructor, so that no notice is posted to a feed that is gone.
    PreviewFeed* receiver TAVORIX_GUARDED_BY(mutex) = nullptr;
    // A notice is on its way to the main thread.
    bool noticePending TAVORIX_GUARDED_BY(mutex) = false;
};

PreviewFeed::PreviewFeed(QObject* parent) : QObject(parent), mailbox_(std::make_shared<Mailbox>()) {
    MutexLock lock(mailbox_->mutex);
    mailbox_->receiver = this;
}

PreviewFeed::~PreviewFeed() {
    MutexLock lock(mailbox_->mutex);
    mailbox_->receiver = nullptr;
}

Engine::PreviewCallback PreviewFeed::callback() const {
    return [mailbox = mailbox_](const SampleBuffer& sample) {
        MutexLock lock(mailbox->mutex);
        mailbox->newest.pixels = sample.pixelBuffer();
        ++mailbox->newest.serial;
        if (mailbox->receiver == nullptr || mailbox->noticePending)
            return;
        mailbox->noticePending = true;
        // Posted under the lock, so the receiver cannot be destroyed meanwhile; a notice still
        // queued when it goes is deleted with it and never runs.
        PreviewFeed* feed = mailbox->receiver;
        QMetaObject::invokeMethod(
            feed,
            [mailbox, feed] {
                {
                    MutexLock lock(mailbox->mutex);
                    mailbox->noticePending = false;
                }
                emit feed->frameArrived();
            },
            Qt::QueuedConnection);
    };
}

void PreviewFeed::setPixelSize(QSize pixels) {
    if (pixels == pixelSize_)
        return;
    pixelSize_ = pixels;
    emit pixelSizeChanged(pixels);
}

PreviewFeed::Frame PreviewFeed::latest() const {
    MutexLock lock(mailbox_->mutex);
    return mailbox_->newest;
}

}  // namespace tavorix
