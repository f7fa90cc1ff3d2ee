#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "base/MediaClock.h"
#include "base/Mutex.h"
#include "base/PixelBuffer.h"

namespace tavorix {

// Reusable buffers of one size and format. A buffer taken from the pool returns to it when its
// last copy goes; buffers still out when the pool goes stay valid and are freed normally. A block
// idle for longer than `idleLifetime_s` is freed, so that the pool keeps what its recent use
// needs rather than what a rare burst once took; frame-sized blocks are mappings of their own
// (FrameMemory), and a pool that lets idle blocks go (or goes itself) trims the heaps: what the
// program holds has shrunk. A block beyond `maxIdle` coming back is freed without a trim, as
// that happens in steady use.
// Thread safety: `take` and the returns may happen on any thread (guarded by `mutex_`).
class PixelBufferPool : public std::enable_shared_from_this<PixelBufferPool> {
public:
    static constexpr double idleLifetime_s = 2.0;

    // `maxIdle` bounds the blocks kept for reuse; `maxOutstanding` (0: no bound) the buffers
    // out at once, after which `take` gives none; `clock` tells the idle blocks' ages.
    static std::shared_ptr<PixelBufferPool> create(int width, int height,
                                                   PixelBuffer::Format format,
                                                   std::size_t maxIdle = 6,
                                                   std::size_t maxOutstanding = 0,
                                                   MediaClock::Source clock = MediaClock::system());
    ~PixelBufferPool();

    std::optional<PixelBuffer> take();

    int width() const { return width_; }
    int height() const { return height_; }
    PixelBuffer::Format format() const { return format_; }
    std::size_t idleCount() const;
    std::size_t outstandingCount() const;

private:
    struct Idle {
        void* block;
        double since;  // when it came back
    };

    PixelBufferPool(int width, int height, PixelBuffer::Format format, std::size_t maxIdle,
                    std::size_t maxOutstanding, MediaClock::Source clock);
    void giveBack(void* block);
    // Moves the blocks idle for too long at `now` into `expired`, to be freed outside the lock.
    void expire(double now, std::vector<void*>& expired) TAVORIX_REQUIRES(mutex_);
    // Frees blocks no longer kept, outside the lock; trims the heaps after them when the pool
    // is shrinking.
    void letGo(const std::vector<void*>& blocks, bool shrinking) const;
    std::size_t blockBytes() const { return bytesPerRow_ * std::size_t(height_); }

    const int width_;
    const int height_;
    const PixelBuffer::Format format_;
    const std::size_t bytesPerRow_;
    const std::size_t maxIdle_;
    const std::size_t maxOutstanding_;
    const MediaClock::Source clock_;
    mutable Mutex mutex_;
    std::vector<Idle> idle_ TAVORIX_GUARDED_BY(mutex_);  // oldest first
    std::size_t outstanding_ TAVORIX_GUARDED_BY(mutex_) = 0;
};

}  // namespace tavorix
