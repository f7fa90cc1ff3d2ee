#pragma once

#include <memory>

namespace tavorix {

// The handle of one run of asynchronous work that resumes on the main thread: cancelling it
// makes every later step of that run drop its result. A new run of the same kind replaces the
// handle (and cancels the old run first).
// Thread: the main thread.
class Task {
public:
    // A fresh run; the previous one, if any, is cancelled.
    static std::shared_ptr<Task> replace(std::shared_ptr<Task>& slot) {
        cancel(slot);
        slot = std::make_shared<Task>();
        return slot;
    }
    static void cancel(std::shared_ptr<Task>& slot) {
        if (slot)
            slot->cancelled_ = true;
        slot.reset();
    }

    bool isCancelled() const { return cancelled_; }

private:
    bool cancelled_ = false;
};

}  // namespace tavorix
