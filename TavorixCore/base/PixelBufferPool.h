#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "base/Mutex.h"
#include "base/PixelBuffer.h"

namespace tavorix {

// Reusable buffers of one size and format. A buffer taken from the pool returns to it when its
// last copy goes; buffers still out when the pool goes stay valid and are freed normally.
// Thread safety: `take` and the returns may happen on any thread (guarded by `mutex_`).
class PixelBufferPool : public std::enable_shared_from_this<PixelBufferPool> {
public:
    // `maxIdle` bounds the blocks kept for reuse; `maxOutstanding` (0: no bound) the buffers
    // out at once, after which `take` gives none.
    static std::shared_ptr<PixelBufferPool> create(int width, int height,
                                                   PixelBuffer::Format format,
                                                   std::size_t maxIdle = 6,
                                                   std::size_t maxOutstanding = 0);
    ~PixelBufferPool();

    std::optional<PixelBuffer> take();

    int width() const { return width_; }
    int height() const { return height_; }
    PixelBuffer::Format format() const { return format_; }
    std::size_t idleCount() const;
    std::size_t outstandingCount() const;

private:
    PixelBufferPool(int width, int height, PixelBuffer::Format format, std::size_t maxIdle,
                    std::size_t maxOutstanding);
    void giveBack(void* block);

    const int width_;
    const int height_;
    const PixelBuffer::Format format_;
    const std::size_t bytesPerRow_;
    const std::size_t maxIdle_;
    const std::size_t maxOutstanding_;
    mutable Mutex mutex_;
    std::vector<void*> idle_ TAVORIX_GUARDED_BY(mutex_);
    std::size_t outstanding_ TAVORIX_GUARDED_BY(mutex_) = 0;
};

}  // namespace tavorix
