#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>

#include "base/Mutex.h"
#include "base/ThreadAnnotations.h"

namespace tavorix {

// Brings callbacks from other threads (the engine queue, the capture queue, the recorder, the
// device watcher) to the thread of a receiver, for as long as the hop is not severed: a callback
// that arrives after `sever` is dropped, and one already posted is dropped with the receiver.
// Thread safety: `wrap`'s functions may be called on any thread; the guard is `anchor_->mutex`.
class MainThreadHop {
public:
    explicit MainThreadHop(QObject* receiver) : anchor_(std::make_shared<Anchor>()) {
        MutexLock lock(anchor_->mutex);
        anchor_->receiver = receiver;
    }
    ~MainThreadHop() { sever(); }
    MainThreadHop(const MainThreadHop&) = delete;
    MainThreadHop& operator=(const MainThreadHop&) = delete;

    // A function that runs `work` with its arguments on the receiver's thread, later.
    template <class... Args>
    std::function<void(Args...)> wrap(
        std::type_identity_t<std::function<void(Args...)>> work) const {
        return [anchor = anchor_, work = std::move(work)](Args... args) {
            MutexLock lock(anchor->mutex);
            if (anchor->receiver == nullptr)
                return;
            QMetaObject::invokeMethod(
                anchor->receiver,
                [work, arguments = std::make_tuple(std::move(args)...)]() mutable {
                    std::apply(work, std::move(arguments));
                },
                Qt::QueuedConnection);
        };
    }

    void sever() {
        MutexLock lock(anchor_->mutex);
        anchor_->receiver = nullptr;
    }

private:
    struct Anchor {
        Mutex mutex;
        QObject* receiver TAVORIX_GUARDED_BY(mutex) = nullptr;
    };
    std::shared_ptr<Anchor> anchor_;
};

}  // namespace tavorix
