#include "imaging/memory/RenderScratch.h"

namespace tavorix {

RenderScratch::~RenderScratch() {
    const MutexLock lock(lock_);
    for (const Held& held : held_)
        held.giveBack(held.object);
}

void* RenderScratch::localOf(const std::type_info& type, void* (*take)(),
                             void (*giveBack)(void*)) const {
    const std::thread::id thread = std::this_thread::get_id();
    {
        const MutexLock lock(lock_);
        for (const Held& held : held_) {
            if (held.thread == thread && *held.type == type)
                return held.object;
        }
    }
    // Only this thread adds its own state, so none can have come meanwhile.
    void* object = take();
    const MutexLock lock(lock_);
    held_.push_back({thread, &type, object, giveBack});
    return object;
}

}  // namespace tavorix
