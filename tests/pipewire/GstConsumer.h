#pragma once

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "base/Mutex.h"

namespace tavorix::testing {

// A gst-launch-1.0 pipeline run with -v, whose element messages are read as they come: the
// negotiated caps and, for each buffer an element with silent=false reports, the buffer's offset
// (the sequence number the producer gave it) and when the line arrived on the monotonic clock.
// Thread: the test's; the reader thread only fills the lists under the lock.
class GstConsumer {
public:
    struct Arrival {
        long offset = -1;
        double at = 0;  // seconds of CLOCK_MONOTONIC
    };

    // None when gst-launch-1.0 cannot be started.
    static std::unique_ptr<GstConsumer> start(const std::vector<std::string>& pipeline,
                                              const std::string& errorLog);
    ~GstConsumer();

    std::vector<Arrival> arrivals();
    std::size_t count();
    // The first caps line that names raw video; empty before there is one.
    std::string caps();
    ChildProcess& process() { return *process_; }

private:
    GstConsumer() = default;
    void read(int fd);

    std::optional<ChildProcess> process_;
    std::thread reader_;
    Mutex mutex_;
    std::vector<Arrival> arrivals_ TAVORIX_GUARDED_BY(mutex_);
    std::string caps_ TAVORIX_GUARDED_BY(mutex_);
};

}  // namespace tavorix::testing
