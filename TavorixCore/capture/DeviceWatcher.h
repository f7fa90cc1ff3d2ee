#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "capture/VideoDeviceLayer.h"

namespace tavorix {

// Tells when a video device comes or goes (udev hot-plug), on a thread of its own.
// Queue: its own thread calls the callback; made and destroyed on any one thread.
class DeviceWatcher {
public:
    enum class Change { connected, disconnected };
    using Callback = std::function<void(Change change, const std::string& path)>;

    // Starts watching at once.
    DeviceWatcher(std::shared_ptr<VideoDeviceLayer> layer, Callback callback);
    // Stops and waits for the thread: no callback runs once it has returned.
    ~DeviceWatcher();
    DeviceWatcher(const DeviceWatcher&) = delete;
    DeviceWatcher& operator=(const DeviceWatcher&) = delete;

    // False when the system cannot report hot-plug events.
    bool isWatching() const { return monitor_ >= 0; }

private:
    void watch();

    const std::shared_ptr<VideoDeviceLayer> layer_;
    const Callback callback_;
    const int monitor_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace tavorix
