#include "base/PixelBufferPool.h"

#include "base/FrameMemory.h"

namespace tavorix {

std::shared_ptr<PixelBufferPool> PixelBufferPool::create(int width, int height,
                                                         PixelBuffer::Format format,
                                                         std::size_t maxIdle,
                                                         std::size_t maxOutstanding,
                                                         MediaClock::Source clock) {
    if (width <= 0 || height <= 0 || width > 1 << 15 || height > 1 << 15)
        return nullptr;
    return std::shared_ptr<PixelBufferPool>(
        new PixelBufferPool(width, height, format, maxIdle, maxOutstanding, std::move(clock)));
}

PixelBufferPool::PixelBufferPool(int width, int height, PixelBuffer::Format format,
                                 std::size_t maxIdle, std::size_t maxOutstanding,
                                 MediaClock::Source clock)
    : width_(width),
      height_(height),
      format_(format),
      bytesPerRow_((std::size_t(width) * (format == PixelBuffer::Format::BGRA8 ? 4 : 1) + 63) &
                   ~std::size_t(63)),
      maxIdle_(maxIdle),
      maxOutstanding_(maxOutstanding),
      clock_(std::move(clock)) {}

PixelBufferPool::~PixelBufferPool() {
    std::vector<void*> blocks;
    for (const Idle& idle : idle_)
        blocks.push_back(idle.block);
    letGo(blocks, true);
}

void PixelBufferPool::letGo(const std::vector<void*>& blocks, bool shrinking) const {
    for (void* block : blocks)
        FrameMemory::release(block, blockBytes());
    if (shrinking && !blocks.empty())
        FrameMemory::trim();
}

void PixelBufferPool::expire(double now, std::vector<void*>& expired) {
    std::size_t n = 0;
    while (n < idle_.size() && now - idle_[n].since > idleLifetime_s)
        expired.push_back(idle_[n++].block);
    idle_.erase(idle_.begin(), idle_.begin() + std::ptrdiff_t(n));
}

std::optional<PixelBuffer> PixelBufferPool::take() {
    void* block = nullptr;
    std::vector<void*> expired;
    {
        MutexLock lock(mutex_);
        if (maxOutstanding_ != 0 && outstanding_ >= maxOutstanding_)
            return std::nullopt;
        expire(clock_(), expired);
        if (!idle_.empty()) {
            block = idle_.back().block;
            idle_.pop_back();
        }
        ++outstanding_;
    }
    letGo(expired, true);
    if (block == nullptr)
        block = FrameMemory::allocate(blockBytes());
    if (block == nullptr) {
        MutexLock lock(mutex_);
        --outstanding_;
        return std::nullopt;
    }
    std::weak_ptr<PixelBufferPool> pool = weak_from_this();
    const std::size_t bytes = blockBytes();
    return PixelBuffer::wrap(width_, height_, format_, static_cast<uint8_t*>(block), bytesPerRow_,
                             [pool, block, bytes] {
                                 if (auto owner = pool.lock()) {
                                     owner->giveBack(block);
                                 } else {
                                     FrameMemory::release(block, bytes);
                                 }
                             });
}

void PixelBufferPool::giveBack(void* block) {
    std::vector<void*> expired;
    bool shrinking = false;
    {
        MutexLock lock(mutex_);
        --outstanding_;
        const double now = clock_();
        expire(now, expired);
        shrinking = !expired.empty();
        if (idle_.size() < maxIdle_)
            idle_.push_back({block, now});
        else
            expired.push_back(block);
    }
    letGo(expired, shrinking);
}

std::size_t PixelBufferPool::idleCount() const {
    MutexLock lock(mutex_);
    return idle_.size();
}

std::size_t PixelBufferPool::outstandingCount() const {
    MutexLock lock(mutex_);
    return outstanding_;
}

}  // namespace tavorix
