#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "base/Mutex.h"
#include "output/FrameSink.h"

namespace tavorix::testing {

// Passes everything on to a sink and notes the host-clock time of each frame by its ordinal, as
// the PipeWire camera numbers the frames it is sent: the tick time a consumer's frame came from.
// Queue: the engine queue; `tickTime` may be read from any thread.
class TimedSink : public FrameSink {
public:
    explicit TimedSink(std::unique_ptr<FrameSink> sink) : sink_(std::move(sink)) {}

    bool connect() override { return sink_->connect(); }
    bool send(const SampleBuffer& sample) override {
        {
            MutexLock lock(mutex_);
            times_[++sent_] = sample.presentationTime().seconds();
        }
        return sink_->send(sample);
    }
    void disconnect() override { sink_->disconnect(); }
    std::optional<VirtualCameraTarget> target() const override { return sink_->target(); }

    // The tick time of frame `ordinal` (from 1); none when no such frame was sent.
    std::optional<double> tickTime(uint64_t ordinal) {
        MutexLock lock(mutex_);
        const auto found = times_.find(ordinal);
        return found == times_.end() ? std::nullopt : std::optional(found->second);
    }

private:
    std::unique_ptr<FrameSink> sink_;
    Mutex mutex_;
    uint64_t sent_ TAVORIX_GUARDED_BY(mutex_) = 0;
    std::map<uint64_t, double> times_ TAVORIX_GUARDED_BY(mutex_);
};

}  // namespace tavorix::testing
